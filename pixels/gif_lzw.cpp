// The GIF flavour of LZW: codes of 3 to 12 bits, least significant bit first, a clear code
// (2^minimum size), an end code after it; the code size grows when the table reaches the next
// power of two, and at 4096 codes the table is cleared.
#include "pixels/gif_lzw.h"

#include <algorithm>

namespace zarvel {
namespace {

constexpr int kLargestCode = 4096;

// A string's slot: the code of the string without its last pixel, and that pixel, in rows of
// as many slots as the minimum code size has pixel values (the table in use is then only as
// large as the palette needs: 128 KB for 16 colours, not 2 MB).
constexpr std::size_t slot_of(int code, int pixel, int bits) {
  return static_cast<std::size_t>(code) << bits |
         (static_cast<std::size_t>(pixel) & ((std::size_t{1} << bits) - 1));
}

// A pixel's own index; -1 when it may only be transparent.
constexpr int own_of(std::uint16_t pixel) {
  if (pixel < kEitherPixel) return pixel;
  return (pixel & kEitherPixel) != 0 ? pixel & 0xFF : -1;
}

}  // namespace

void GifLzw::reset() {
  for (const std::uint32_t slot : made_) next_[slot] = 0;
  made_.clear();
  code_size_ = bits_ + 1;
  next_code_ = clear_ + 2;
}

// The codes go out as bytes without the sub-blocks' lengths, four at a time; the lengths are
// put in once all are written.
void GifLzw::put(int code) {
  accumulator_ |= static_cast<std::uint64_t>(code) << pending_;
  pending_ += code_size_;
  if (pending_ >= 32) {
    for (int k = 0; k < 4; ++k) write_[k] = static_cast<std::uint8_t>(accumulator_ >> (8 * k));
    write_ += 4;
    accumulator_ >>= 32;
    pending_ -= 32;
  }
}

std::size_t GifLzw::most_code_bytes(std::size_t count) {
  // A code of at most 12 bits a pixel, a clear code every 4093 codes, the first clear code,
  // the end code and the last string's; then a length before every 255 bytes, and room to
  // spare.
  const std::size_t codes = count + count / 1024 + 8;
  const std::size_t bytes = codes * 3 / 2 + 8;
  return bytes + bytes / 255 + 16;
}

// After a code is written: the string it ended, with the pixel that did not match, is the next
// code, or at the end of the table it starts again.
void GifLzw::add(int code, int pixel) {
  if (next_code_ == kLargestCode) {
    put(clear_);
    reset();
    return;
  }
  const std::size_t slot = slot_of(code, pixel, bits_);
  next_[slot] = static_cast<std::uint16_t>(next_code_);
  made_.push_back(static_cast<std::uint32_t>(slot));
  ++next_code_;
  if (next_code_ > (1 << code_size_) && code_size_ < 12) ++code_size_;
}

// The index a string starts with at pixel `i`: its own, or for a pixel that may be either,
// whichever the pixels after it go on with longer (a few looked at).
int GifLzw::start_with(const std::uint16_t* pixels, std::size_t i, std::size_t count, int own,
                       bool either, int transparent) {
  transparent_run_ = own < 0;
  if (!either) return own >= 0 ? own : transparent;
  constexpr std::size_t kLook = 40;
  std::size_t as_own = 0;
  std::size_t as_transparent = 0;
  const std::size_t end = std::min(count, i + 1 + kLook);
  // A pixel may be transparent when it may be either, or only that.
  for (std::size_t j = i + 1; j < end && pixels[j] >= kEitherPixel; ++j) ++as_transparent;
  for (std::size_t j = i + 1;
       j < end && pixels[j] < kTransparentPixel && (pixels[j] & 0xFFu) == static_cast<unsigned>(own);
       ++j) {
    ++as_own;
  }
  transparent_run_ = as_transparent > as_own;
  return transparent_run_ ? transparent : own;
}

bool GifLzw::compress(const std::uint16_t* pixels, std::size_t count, int minimum_code_size,
                      int transparent, std::vector<std::uint8_t>& out, std::size_t fewest) {
  // The bytes are written without the sub-blocks' lengths first, into room made for the
  // largest count so far; they go to `out` between the lengths at the end.
  const std::size_t most = most_code_bytes(count);
  if (raw_.size() < most) raw_.resize(most);
  write_ = raw_.data();
  // Where the bytes written reach `fewest` (checked as each code is; the bytes still to come
  // only add to them).
  const std::uint8_t* const enough = raw_.data() + std::min(fewest, most);
  accumulator_ = 0;
  pending_ = 0;
  bits_ = std::clamp(minimum_code_size, 2, 8);
  clear_ = 1 << bits_;
  // One slot per code and pixel value, for the largest code size: made once.
  if (next_.empty()) next_.assign(static_cast<std::size_t>(kLargestCode) << 8, 0);
  made_.reserve(kLargestCode);
  reset();
  put(clear_);

  // The string matched so far and how it began. Most pixels continue it: the loop tries the
  // table's slot for the pixel's index (both its indices, in the order the string began
  // with, for a pixel that may be either) and goes on; only where no longer string is found
  // is a code written.
  const std::uint16_t* const table = next_.data();
  const bool has_transparent = transparent >= 0;
  const auto mask = static_cast<unsigned>(clear_ - 1);
  const unsigned transparent_slot = has_transparent ? static_cast<unsigned>(transparent) & mask : 0;
  int current = -1;  // the code of the string matched so far
  std::size_t i = 0;
  if (count > 0) {
    const std::uint16_t pixel = pixels[0];
    current = start_with(pixels, 0, count, own_of(pixel), (pixel & kEitherPixel) != 0, transparent);
    i = 1;
  }
  bool transparent_run = transparent_run_;
  for (; i < count; ++i) {
    const unsigned pixel = pixels[i];
    const std::uint16_t* const row = table + (static_cast<std::size_t>(current) << bits_);
    int longer;
    if (pixel < kEitherPixel) {
      longer = row[pixel];
    } else if ((pixel & kEitherPixel) == 0) {  // only transparent
      longer = has_transparent ? row[transparent_slot] : 0;
    } else {
      const int in_colour = row[pixel & mask];
      const int as_transparent = has_transparent ? row[transparent_slot] : 0;
      const int first_try = transparent_run ? as_transparent : in_colour;
      const int second_try = transparent_run ? in_colour : as_transparent;
      longer = first_try != 0 ? first_try : second_try;
    }
    if (longer != 0) {
      current = longer;
      continue;
    }
    // No longer string: the one so far is written, and this pixel starts the next.
    const int first =
        start_with(pixels, i, count, own_of(pixels[i]), (pixel & kEitherPixel) != 0, transparent);
    transparent_run = transparent_run_;
    put(current);
    add(current, first);
    current = first;
    if (write_ >= enough) {
      out.clear();
      write_ = nullptr;
      accumulator_ = 0;
      pending_ = 0;
      return false;
    }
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
  for (; pending_ > 0; pending_ -= 8) {  // the last bits, padded to a byte
    *write_++ = static_cast<std::uint8_t>(accumulator_);
    accumulator_ >>= 8;
  }
  pending_ = 0;
  const std::uint8_t* const data = raw_.data();
  const std::size_t length = static_cast<std::size_t>(write_ - data);
  out.clear();
  for (std::size_t from = 0; from < length; from += 255) {
    const std::size_t block = std::min<std::size_t>(255, length - from);
    out.push_back(static_cast<std::uint8_t>(block));
    out.insert(out.end(), data + from, data + from + block);
  }
  write_ = nullptr;
  return out.size() < fewest;
}

}  // namespace zarvel
