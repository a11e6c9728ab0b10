// The LZW coder on its own: a compression told how many bytes would be too many stops there
// and says so, else writes what it writes without the bound; and a vector with room for
// most_code_bytes is never grown, even for pixels that do not compress.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pixels/gif_lzw.h"

namespace zarvel {
namespace {

struct Pixels {
  const char* name;
  int bits;        // the minimum code size
  int transparent;
  std::vector<std::uint16_t> values;
};

std::vector<Pixels> cases() {
  std::mt19937 random(7);
  std::vector<Pixels> all;
  for (const int bits : {2, 5, 8}) {
    Pixels noise{"noise", bits, -1, {}};
    for (int i = 0; i < 60000; ++i) {
      noise.values.push_back(static_cast<std::uint16_t>(random() % (1u << bits)));
    }
    all.push_back(noise);
  }
  // Runs of colour among pixels that may be transparent, or only that.
  Pixels mixed{"mixed", 4, 15, {}};
  for (int i = 0; i < 40000; ++i) {
    const auto kind = random() % 3;
    const auto index = static_cast<std::uint16_t>(random() % 15);
    mixed.values.push_back(kind == 0   ? index
                           : kind == 1 ? static_cast<std::uint16_t>(kEitherPixel | index)
                                       : kTransparentPixel);
  }
  all.push_back(mixed);
  return all;
}

TEST(GifLzw, StopsAtTheBytesSaidToBeTooManyAndOtherwiseWritesTheSame) {
  GifLzw lzw;
  for (const Pixels& pixels : cases()) {
    SCOPED_TRACE(pixels.name);
    std::vector<std::uint8_t> whole;
    ASSERT_TRUE(lzw.compress(pixels.values.data(), pixels.values.size(), pixels.bits,
                             pixels.transparent, whole));
    ASSERT_GT(whole.size(), 1000u);
    for (const std::size_t fewest : {whole.size() + 1, whole.size() + 1000}) {
      std::vector<std::uint8_t> bounded;
      EXPECT_TRUE(lzw.compress(pixels.values.data(), pixels.values.size(), pixels.bits,
                               pixels.transparent, bounded, fewest));
      EXPECT_EQ(bounded, whole);
    }
    for (const std::size_t fewest : {std::size_t{0}, whole.size() / 2, whole.size()}) {
      std::vector<std::uint8_t> bounded;
      EXPECT_FALSE(lzw.compress(pixels.values.data(), pixels.values.size(), pixels.bits,
                                pixels.transparent, bounded, fewest));
    }
    // A stop leaves nothing behind: the next compression writes the same bytes again.
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(lzw.compress(pixels.values.data(), pixels.values.size(), pixels.bits,
                             pixels.transparent, again));
    EXPECT_EQ(again, whole);
  }
}

TEST(GifLzw, RoomForTheMostCodeBytesIsNeverOutgrown) {
  GifLzw lzw;
  for (const Pixels& pixels : cases()) {
    SCOPED_TRACE(pixels.name);
    std::vector<std::uint8_t> out;
    out.reserve(GifLzw::most_code_bytes(pixels.values.size()));
    const std::uint8_t* const room = out.data();
    lzw.compress(pixels.values.data(), pixels.values.size(), pixels.bits, pixels.transparent,
                 out);
    EXPECT_EQ(out.data(), room);
    EXPECT_LE(out.size(), GifLzw::most_code_bytes(pixels.values.size()));
  }
}

}  // namespace
}  // namespace zarvel
