// The LZW compression of a GIF frame's pixels, with pixels that may take either of two indices:
// a pixel that does not change from the frame before may be its own colour or the transparent
// index, and takes whichever continues the string being matched (the longer the strings, the
// smaller the file). The strings are found in a table indexed by code and pixel, not hashed,
// made once for the largest code size.
// The result is the frame's code data as the file holds it: sub-blocks of at most 255 bytes,
// each after its length, without the leading code size and the closing empty block.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvel {

// A pixel to compress: an index (0 to 255), or kEitherPixel | index, which may also be the
// transparent index, or kTransparentPixel, which may only be that.
inline constexpr std::uint16_t kEitherPixel = 0x100;
inline constexpr std::uint16_t kTransparentPixel = 0x200;

class GifLzw {
 public:
  // The most bytes `out` is made to hold for `count` pixels (before it is cut to the codes'):
  // a vector with that much room is never grown.
  static std::size_t most_code_bytes(std::size_t count);

  // `pixels` with codes starting at `minimum_code_size` bits + 1 (2 to 8, as the palette's
  // size in bits, at least 2), `transparent` the transparent index (unused when no pixel may
  // take it). The code data goes to `out`, which is cleared first. With `fewest`, the
  // compression stops as soon as the codes reach that many bytes, and false is returned: `out`
  // then holds nothing of use.
  bool compress(const std::uint16_t* pixels, std::size_t count, int minimum_code_size,
                int transparent, std::vector<std::uint8_t>& out,
                std::size_t fewest = static_cast<std::size_t>(-1));

 private:
  void reset();
  void put(int code);
  void add(int code, int pixel);
  int start_with(const std::uint16_t* pixels, std::size_t i, std::size_t count, int own,
                 bool either, int transparent);

  std::vector<std::uint16_t> next_;  // the code of string `code` and pixel: code << 8 | pixel
  std::vector<std::uint32_t> made_;  // the slots of next_ filled since the last reset
  int bits_ = 2;                     // the minimum code size
  int clear_ = 4;
  int code_size_ = 3;
  int next_code_ = 6;
  std::uint64_t accumulator_ = 0;
  int pending_ = 0;  // bits in the accumulator
  std::vector<std::uint8_t> raw_;  // the codes' bytes, before the sub-blocks' lengths
  std::uint8_t* write_ = nullptr;  // where the next of them goes
  bool transparent_run_ = false;  // the string being matched began transparent
};

}  // namespace zarvel
