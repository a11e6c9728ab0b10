// The GIF flavour of LZW: codes of 3 to 12 bits, least significant bit first, a clear code
// (2^minimum size), an end code after it; the code size grows when the table reaches the next
// power of two, and at 4096 codes the table is cleared.
#include "pixels/gif_lzw.h"

#include <algorithm>

namespace zarvel {
namespace {

constexpr int kLargestCode = 4096;

}  // namespace

void GifLzw::reset() {
  for (const std::uint32_t slot : made_) next_[slot] = 0;
  made_.clear();
  code_size_ = bits_ + 1;
  next_code_ = clear_ + 2;
}

void GifLzw::put(int code) {
  accumulator_ |= static_cast<std::uint32_t>(code) << pending_;
  pending_ += code_size_;
  std::vector<std::uint8_t>& out = *out_;
  while (pending_ >= 8) {
    if (out.size() - block_ == 256) {  // the sub-block is full: a new one after it
      block_ = out.size();
      out.push_back(0);
    }
    out.push_back(static_cast<std::uint8_t>(accumulator_));
    ++out[block_];
    accumulator_ >>= 8;
    pending_ -= 8;
  }
}

// After a code is written: the string it ended, with the pixel that did not match, is the next
// code, or at the end of the table it starts again.
void GifLzw::add(int code, int pixel) {
  if (next_code_ == kLargestCode) {
    put(clear_);
    reset();
    return;
  }
  const auto slot = static_cast<std::uint32_t>(code) << bits_ | static_cast<std::uint32_t>(pixel);
  next_[slot] = static_cast<std::uint16_t>(next_code_);
  made_.push_back(slot);
  ++next_code_;
  if (next_code_ > (1 << code_size_) && code_size_ < 12) ++code_size_;
}

void GifLzw::compress(const std::uint16_t* pixels, std::size_t count, int minimum_code_size,
                      int transparent, std::vector<std::uint8_t>& out) {
  out.clear();
  out_ = &out;
  block_ = 0;
  out.push_back(0);
  accumulator_ = 0;
  pending_ = 0;
  bits_ = std::clamp(minimum_code_size, 2, 8);
  clear_ = 1 << bits_;
  // One slot per code and pixel value; made once for the largest palette.
  const std::size_t slots = static_cast<std::size_t>(kLargestCode) << bits_;
  if (next_.size() < slots) next_.assign(slots, 0);
  made_.reserve(kLargestCode);
  reset();
  put(clear_);

  int current = -1;  // the code of the string matched so far
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t pixel = pixels[i];
    int own = -1;  // the pixel's own index, when it has one
    bool either = false;
    if (pixel < kEitherPixel) {
      own = pixel;
    } else if ((pixel & kEitherPixel) != 0) {
      own = pixel & 0xFF;
      either = true;
    }
    if (current < 0) {
      current = own >= 0 ? own : transparent;
      continue;
    }
    const std::size_t base = static_cast<std::size_t>(current) << bits_;
    if (own < 0 || either) {
      if (const std::uint16_t longer = next_[base + static_cast<std::size_t>(transparent)]) {
        current = longer;
        continue;
      }
    }
    if (own >= 0) {
      if (const std::uint16_t longer = next_[base + static_cast<std::size_t>(own)]) {
        current = longer;
        continue;
      }
    }
    // No longer string: the one so far is written, and this pixel starts the next, taking the
    // transparent index where it may (still parts tend to be still around it too).
    const int first = own >= 0 ? own : transparent;
    put(current);
    add(current, first);
    current = first;
  }
  if (current >= 0) {
    put(current);
    // The decoder adds a code for it too, which may widen the end code.
    if (next_code_ < kLargestCode) {
      ++next_code_;
      if (next_code_ > (1 << code_size_) && code_size_ < 12) ++code_size_;
    }
  }
  put(clear_ + 1);
  if (pending_ > 0) {
    code_size_ = 8 - pending_;
    put(0);  // the last bits, padded to a byte
  }
  if (out[block_] == 0) out.pop_back();  // no empty sub-block before the end
  out_ = nullptr;
}

}  // namespace zarvel
