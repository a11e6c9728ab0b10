// The exact facts of the eight media files in media/: headers, palette, the title's pixel
// counts and layout, the fists' one shape, the sounds' formats, lengths and envelopes. The files
// are decoded here by hand, independently of the program's readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <set>
#include <utility>

#include "media_test_support.h"
#include "tests/support/test_names.h"

namespace zarvel::testing {
namespace {

// Checks the stored pictures and sounds as raw bytes at fixed offsets, with the layout tests
// asserting a file's size before they read its fields. The title's tests share a fixture that
// decodes the pixels, marks the ring by flooding in from the border, and takes the non-black
// pixels left over as lettering. The fists and sounds run the same tests once per case, the case
// holding the expected colour index or sample count. Sound samples are centred on zero before
// loudness and zero crossings are measured from them.
struct Rgb3 {
  unsigned red, green, blue;
};

// The position is the palette index used by the pixel tests, so the order matters: entry 10 is {0,
// 255, 0}. Values here run red, green, blue, while the files store blue, green, red and a zero
// byte.
constexpr std::array<Rgb3, 16> kStandardPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Expects at least 64 bytes, 16 entries of four, and compares them in stored order, blue first.
void expect_standard_palette(std::span<const std::byte> palette) {
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(u8_at(palette, 4 * i), kStandardPalette[i].blue);
    EXPECT_EQ(u8_at(palette, 4 * i + 1), kStandardPalette[i].green);
    EXPECT_EQ(u8_at(palette, 4 * i + 2), kStandardPalette[i].red);
    EXPECT_EQ(u8_at(palette, 4 * i + 3), 0U);
  }
}

// ---------------------------------------------------------------------------------------------
// The title.

constexpr int kTitleWidth = 198;
constexpr int kTitleHeight = 53;
// These four are palette indices, not brightness values: index 7 is the grey of 192, index 8 the
// darker grey of 128.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kGrey = 8;
constexpr std::uint8_t kWhite = 15;

TEST(TitleFile, HasTheStoredHeadersAndPalette) {
  const Bytes file = read_media("zarvel.bmp");
  // File header, info header, palette and pixels. A row of 198 four-bit pixels takes 99 bytes and
  // is padded to 100, a multiple of four, so 53 rows take 5300 bytes. The assertion stops the test
  // before the fixed offsets below could run past a short file.
  ASSERT_EQ(file.size(), 14U + 40 + 64 + 5300);
  EXPECT_EQ(text_at(file, 0, 2), "BM");
  EXPECT_EQ(u32_at(file, 2), file.size());
  // The pixels start right after the headers and palette: 14 + 40 + 64 = 118.
  EXPECT_EQ(u32_at(file, 10), 118U);
  const std::span<const std::byte> info(file.data() + 14, 40);
  EXPECT_EQ(u32_at(info, 0), 40U);
  EXPECT_EQ(u32_at(info, 4), 198U);
  EXPECT_EQ(u32_at(info, 8), 53U);
  EXPECT_EQ(u16_at(info, 12), 1U);
  EXPECT_EQ(u16_at(info, 14), 4U);
  EXPECT_EQ(u32_at(info, 16), 0U);
  EXPECT_EQ(u32_at(info, 20), 5300U);
  // A colour count of zero means the full palette for the bit depth, here 16 entries.
  EXPECT_EQ(u32_at(info, 32), 0U);
  expect_standard_palette(std::span<const std::byte>(file.data() + 54, 64));
  // 198 pixels take 99 bytes; the 100th byte of every row is padding.
  for (int row = 0; row < 53; ++row) EXPECT_EQ(u8_at(file, 118 + 100 * row + 99), 0U) << row;
}

// Each test gets freshly decoded pixels and the ring mask made from them. Both vectors are row by
// row from the top, indexed y * width + x.
class TitlePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    const Bytes file = read_media("zarvel.bmp");
    // A fatal failure in SetUp keeps the test body from running, so the tests never index an empty
    // pixels_.
    ASSERT_EQ(file.size(), 5418U);
    pixels_ =
        decode_4bit(std::span<const std::byte>(file.data() + 118, 5300), kTitleWidth, kTitleHeight);
    // Has to follow the decoding, since the flood reads pixels_ and sizes its mask from it.
    find_ring();
  }
  // Does no range check; x and y must lie inside the picture.
  std::uint8_t at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * kTitleWidth + x)];
  }
  bool ring(int x, int y) const { return ring_[static_cast<std::size_t>(y * kTitleWidth + x)]; }

  // The ring: every non-black pixel connected (8 ways) to the picture's border.
  void find_ring() {
    ring_.assign(pixels_.size(), false);
    // An explicit stack of places still to visit. Places may be pushed outside the picture or more
    // than once, as the corners are by the two loops below; they are sorted out when popped.
    std::vector<std::pair<int, int>> pending;
    for (int x = 0; x < kTitleWidth; ++x)
      pending.insert(pending.end(), {{x, 0}, {x, kTitleHeight - 1}});
    for (int y = 0; y < kTitleHeight; ++y)
      pending.insert(pending.end(), {{0, y}, {kTitleWidth - 1, y}});
    while (!pending.empty()) {
      const auto [x, y] = pending.back();
      pending.pop_back();
      // Must come before the index is computed, because neighbours of border pixels fall outside
      // the picture.
      if (x < 0 || y < 0 || x >= kTitleWidth || y >= kTitleHeight) continue;
      const std::size_t i = static_cast<std::size_t>(y * kTitleWidth + x);
      // The ring mask doubles as the visited mark. A marked pixel pushes no neighbours again,
      // which is what lets the loop end.
      if (ring_[i] || pixels_[i] == kBlack) continue;
      ring_[i] = true;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) pending.emplace_back(x + dx, y + dy);
      }
    }
  }

  // The lettering's connected pieces, ordered from left to right: for each its rows and
  // columns and the colours it holds.
  struct Piece {
    // The bounds start inside out, so the first pixel sets all four through min and max.
    int left = kTitleWidth, right = -1, top = kTitleHeight, bottom = -1;
    std::set<std::uint8_t> colors;
  };
  // Scans column by column, so a piece is found at its leftmost column and the result needs no
  // sorting. If two pieces start in the same column, the one with the higher pixel in that column
  // comes first. Relies on find_ring having run, since ring pixels are skipped.
  std::vector<Piece> letter_pieces() const {
    std::vector<bool> seen(pixels_.size(), false);
    std::vector<Piece> pieces;
    for (int x0 = 0; x0 < kTitleWidth; ++x0) {
      for (int y0 = 0; y0 < kTitleHeight; ++y0) {
        const std::size_t i0 = static_cast<std::size_t>(y0 * kTitleWidth + x0);
        if (seen[i0] || ring_[i0] || pixels_[i0] == kBlack) continue;
        Piece piece;
        // The starting pixel is not marked as seen here; the loop would otherwise skip it and
        // leave the piece empty.
        std::vector<std::pair<int, int>> pending{{x0, y0}};
        while (!pending.empty()) {
          const auto [x, y] = pending.back();
          pending.pop_back();
          if (x < 0 || y < 0 || x >= kTitleWidth || y >= kTitleHeight) continue;
          const std::size_t i = static_cast<std::size_t>(y * kTitleWidth + x);
          if (seen[i] || ring_[i] || pixels_[i] == kBlack) continue;
          seen[i] = true;
          piece.left = std::min(piece.left, x);
          piece.right = std::max(piece.right, x);
          piece.top = std::min(piece.top, y);
          piece.bottom = std::max(piece.bottom, y);
          piece.colors.insert(pixels_[i]);
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) pending.emplace_back(x + dx, y + dy);
          }
        }
        pieces.push_back(piece);
      }
    }
    return pieces;
  }

  std::vector<std::uint8_t> pixels_;
  std::vector<bool> ring_;
};

TEST_F(TitlePixels, UsesOnlyFourColoursInTheStatedProportions) {
  std::array<int, 16> counts{};
  for (const std::uint8_t p : pixels_) ++counts[p];
  // 198 x 53 = 10494, so the four counts adding up to it proves that no other palette index
  // occurs.
  EXPECT_EQ(counts[kBlack] + counts[kWhite] + counts[kLightGrey] + counts[kGrey], 10494);
  const std::array<std::pair<std::uint8_t, int>, 4> targets = {
      {{kBlack, 6968}, {kWhite, 3377}, {kLightGrey, 91}, {kGrey, 58}}};
  for (const auto& [index, target] : targets) {
    // Three percent either way: for the 91 light grey pixels that is 2.73, so 89 to 93 pass, and
    // for the 58 grey ones 57 to 59.
    EXPECT_NEAR(counts[index], target, 0.03 * target) << "palette index " << int{index};
  }
}

TEST_F(TitlePixels, RingIsPureWhiteTouchesAllFourBordersAndIsWidestAtItsEnds) {
  // The flood accepts any colour but black, so whiteness is a real check: a grey pixel joined to
  // the ring would be marked and fail here.
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    if (ring_[i]) {
      EXPECT_EQ(pixels_[i], kWhite) << "pixel " << i;
    }
  }
  auto row_has_ring = [&](int y) {
    for (int x = 0; x < kTitleWidth; ++x)
      if (ring(x, y)) return true;
    return false;
  };
  auto column_has_ring = [&](int x) {
    for (int y = 0; y < kTitleHeight; ++y)
      if (ring(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(row_has_ring(0));
  EXPECT_TRUE(row_has_ring(kTitleHeight - 1));
  EXPECT_TRUE(column_has_ring(0));
  EXPECT_TRUE(column_has_ring(kTitleWidth - 1));
  // Band thickness across the middle row at the left and right ends, and down the middle
  // column at the top and bottom.
  int left = 0, right = 0, top = 0, bottom = 0;
  while (ring(left, 26)) ++left;
  while (ring(kTitleWidth - 1 - right, 26)) ++right;
  while (ring(99, top)) ++top;
  while (ring(99, kTitleHeight - 1 - bottom)) ++bottom;
  // Row 26 is the middle of rows 0 to 52. Each count stops at the first pixel that is not ring,
  // and the strict comparison also fails when both bands are missing, as 0 is not greater than 0.
  EXPECT_GT(left, 2 * top);
  EXPECT_GT(right, 2 * bottom);
  EXPECT_GE(top, 3);
  // The corners outside the oval are black.
  EXPECT_EQ(at(0, 0), kBlack);
  EXPECT_EQ(at(kTitleWidth - 1, kTitleHeight - 1), kBlack);
}

TEST_F(TitlePixels, LettersStandOnRows17To33AndTheExclamationMarkOn15To35) {
  const std::vector<Piece> pieces = letter_pieces();
  // Z, A, R, V, E, L, then the exclamation mark's stroke and dot.
  ASSERT_EQ(pieces.size(), 8U);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The rows are exact: 17 to 33 makes each letter 17 pixels high.
    EXPECT_EQ(pieces[i].top, 17);
    EXPECT_EQ(pieces[i].bottom, 33);
    // Both columns are inclusive, so a difference above 8 means at least 10 columns.
    EXPECT_GT(pieces[i].right - pieces[i].left, 8);
  }
  EXPECT_EQ(pieces[6].top, 15);
  EXPECT_EQ(pieces[7].bottom, 35);
  // The mark's two parts are told apart by the left-to-right order alone, so this confirms that
  // piece 6 is the stroke above and piece 7 the dot below.
  EXPECT_LT(pieces[6].bottom, pieces[7].top);
  // E and L are all straight strokes: nothing to soften.
  EXPECT_EQ(pieces[4].colors, std::set<std::uint8_t>{kWhite});
  EXPECT_EQ(pieces[5].colors, std::set<std::uint8_t>{kWhite});
  // Z, A, R and V have slanted or curved edges, softened by both greys together.
  std::set<std::uint8_t> softened;
  // The colours are pooled over the four letters, so a single letter may lack one of the greys.
  for (std::size_t i = 0; i < 4; ++i)
    softened.insert(pieces[i].colors.begin(), pieces[i].colors.end());
  EXPECT_EQ(softened, (std::set<std::uint8_t>{kLightGrey, kGrey, kWhite}));
  // The lettering is centred in the opening.
  EXPECT_NEAR((pieces.front().left + pieces.back().right) / 2.0, 99, 3);
}

TEST_F(TitlePixels, GreyPixelsLieOnlyOnLetterEdgesInsideTheRingOpening) {
  int greys = 0;
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      if (at(x, y) != kGrey && at(x, y) != kLightGrey) continue;
      ++greys;
      SCOPED_TRACE(::testing::Message() << "grey at (" << x << ", " << y << ")");
      EXPECT_GE(y, 15);
      EXPECT_LE(y, 35);
      EXPECT_FALSE(ring(x, y));
      // Inside the opening: ring pixels on both sides of it on its row, black in between.
      int l = x, r = x;
      while (l > 0 && !ring(l, y)) --l;
      while (r < kTitleWidth - 1 && !ring(r, y)) ++r;
      // The two searches also stop at the picture's edge, so reaching a stop does not prove that a
      // ring pixel was found; this does.
      EXPECT_TRUE(ring(l, y) && ring(r, y));
      // Black next to the ring on both sides shows that the lettering does not touch it on this
      // row.
      EXPECT_EQ(at(l + 1, y), kBlack);
      EXPECT_EQ(at(r - 1, y), kBlack);
      // An edge pixel: black and white both among its neighbours.
      bool black = false, white = false;
      // The pixel itself is visited too, but being grey it counts as neither black nor white.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          black = black || at(x + dx, y + dy) == kBlack;
          white = white || at(x + dx, y + dy) == kWhite;
        }
      }
      EXPECT_TRUE(black && white);
    }
  }
  // Keeps the checks above from passing on a picture with no grey at all. The stated proportions
  // give 91 + 58 = 149.
  EXPECT_GT(greys, 100);
}

// ---------------------------------------------------------------------------------------------
// The fists.

struct FistCase {
  const char* file;
  // The palette index expected for every pixel of the shape.
  std::uint8_t color;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const FistCase& c, std::ostream* out) { *out << c.file; }
};

class FistFile : public ::testing::TestWithParam<FistCase> {};

TEST_P(FistFile, HasTheStoredIconLayout) {
  const Bytes file = read_media(GetParam().file);
  // 22 bytes of icon header and directory entry, then the 744-byte image: 40 of info header, 64 of
  // palette, 512 of colour pixels and 128 of mask.
  ASSERT_EQ(file.size(), 766U);
  EXPECT_EQ(u16_at(file, 0), 0U);
  EXPECT_EQ(u16_at(file, 2), 1U);
  EXPECT_EQ(u16_at(file, 4), 1U);
  // The directory entry: 32 x 32, 16 colours, reserved 0, planes 0, bits 0, 744 bytes at 22.
  EXPECT_EQ(u8_at(file, 6), 32U);
  EXPECT_EQ(u8_at(file, 7), 32U);
  EXPECT_EQ(u8_at(file, 8), 16U);
  EXPECT_EQ(u8_at(file, 9), 0U);
  EXPECT_EQ(u16_at(file, 10), 0U);
  EXPECT_EQ(u16_at(file, 12), 0U);
  EXPECT_EQ(u32_at(file, 14), 744U);
  EXPECT_EQ(u32_at(file, 18), 22U);
  const std::span<const std::byte> image(file.data() + 22, 744);
  EXPECT_EQ(u32_at(image, 0), 40U);
  EXPECT_EQ(u32_at(image, 4), 32U);
  // An icon's info header counts the colour rows and the mask rows together, so 32 pixel rows are
  // stored as 64.
  EXPECT_EQ(u32_at(image, 8), 64U);
  EXPECT_EQ(u16_at(image, 12), 1U);
  EXPECT_EQ(u16_at(image, 14), 4U);
  EXPECT_EQ(u32_at(image, 16), 0U);
  EXPECT_EQ(u32_at(image, 32), 0U);
  expect_standard_palette(image.subspan(40, 64));
  // The mask has one bit per pixel, 32 rows of 4 bytes. Zero bits mark opaque pixels, so the black
  // around the fist belongs to the picture rather than being transparent.
  for (std::size_t i = 40 + 64 + 512; i < 744; ++i)
    EXPECT_EQ(u8_at(image, i), 0U) << "mask byte " << i;
}

// The fist's pixels, top row first, as palette indices.
std::vector<std::uint8_t> fist_pixels(const char* name) {
  const Bytes file = read_media(name);
  // An empty result stands for a file of the wrong size. The caller's size assertion then reports
  // it, and nothing is read past the end.
  if (file.size() != 766U) return {};
  // The pixels follow the 22 bytes in front of the image and its 104 bytes of header and palette;
  // 32 rows of 16 bytes make 512.
  return decode_4bit(std::span<const std::byte>(file.data() + 22 + 104, 512), 32, 32);
}

// The shape itself is the generator's (the files are checked against it byte for byte): here,
// that the four files hold one shape of 318 pixels, each in its own colour alone.
TEST_P(FistFile, HoldsTheFirstFistsShapeOf318PixelsInItsColourAlone) {
  const std::vector<std::uint8_t> pixels = fist_pixels(GetParam().file);
  const std::vector<std::uint8_t> first = fist_pixels("pesnica1.ico");
  ASSERT_EQ(pixels.size(), 32U * 32U);
  ASSERT_EQ(first.size(), 32U * 32U);
  int colored = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The first file defines the shape, so for pesnica1.ico itself the comparison only shows that
    // its pixels are black or index 10.
    const bool in_shape = first[i] != kBlack;
    EXPECT_EQ(pixels[i], in_shape ? GetParam().color : kBlack) << i % 32 << ", " << i / 32;
    colored += in_shape ? 1 : 0;
  }
  // Counts the first file's shape, so four blank pictures cannot pass by agreeing with each other.
  EXPECT_EQ(colored, 318);
}

INSTANTIATE_TEST_SUITE_P(Fists, FistFile,
                         ::testing::Values(FistCase{"pesnica1.ico", 10},
                                           FistCase{"pesnica2.ico", 15},
                                           FistCase{"pesnica3.ico", 13},
                                           FistCase{"pesnica4.ico", 6}),
                         testing_support::PrintedTestName());

TEST(FistColours, AreGreenWhiteMagentaAndTeal) {
  const std::array<Rgb3, 4> expected = {
      {{0, 255, 0}, {255, 255, 255}, {255, 0, 255}, {0, 128, 128}}};
  // The same indices in the same order as in the fist cases above; a changed fist colour has to be
  // changed in both places.
  const std::array<std::uint8_t, 4> indices = {10, 15, 13, 6};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(kStandardPalette[indices[i]].red, expected[i].red);
    EXPECT_EQ(kStandardPalette[indices[i]].green, expected[i].green);
    EXPECT_EQ(kStandardPalette[indices[i]].blue, expected[i].blue);
  }
}

// ---------------------------------------------------------------------------------------------
// The sounds.

struct SoundCase {
  const char* file;
  // Counts samples, one byte each, without the pad byte of an odd length.
  std::uint32_t samples;
  double seconds;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.file; }
};

// Takes the length from the data chunk's size field, so a trailing pad byte is not read as a
// sample. Stored bytes are unsigned with 128 as silence: 0 becomes -128, 128 becomes 0 and 255
// becomes 127.
std::vector<int> sound_samples(const Bytes& file) {
  const std::uint32_t count = u32_at(file, 40);
  std::vector<int> samples(count);
  for (std::uint32_t i = 0; i < count; ++i)
    samples[i] = static_cast<int>(u8_at(file, 44 + i)) - 128;
  return samples;
}

// Gives the root mean square, used as loudness, of the samples from one time up to but not
// including another. The end is cut to the sound's length, but the start must lie before that end,
// since their difference is the divisor. Times are truncated to whole samples: 0.01 s is 220.5, so
// the first 10 ms window holds samples 0 to 219.
double rms(const std::vector<int>& s, double from_seconds, double to_seconds) {
  const auto from = static_cast<std::size_t>(from_seconds * 22050);
  const auto to = std::min(s.size(), static_cast<std::size_t>(to_seconds * 22050));
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double{1} * s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class SoundFile : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, IsAnOrdinaryEightBitMonoWavFile) {
  const Bytes file = read_media(GetParam().file);
  const std::uint32_t n = GetParam().samples;
  // Chunks are padded to an even length: cimbroll.wav has 25307 samples, so its file is 44 + 25307
  // + 1 = 25352 bytes.
  ASSERT_EQ(file.size(), 44U + n + n % 2);
  EXPECT_EQ(text_at(file, 0, 4), "RIFF");
  // The size field leaves out the eight bytes of the tag and the field itself, but includes the
  // pad byte.
  EXPECT_EQ(u32_at(file, 4), file.size() - 8);
  EXPECT_EQ(text_at(file, 8, 8), "WAVEfmt ");
  EXPECT_EQ(u32_at(file, 16), 16U);
  EXPECT_EQ(u16_at(file, 20), 1U);
  EXPECT_EQ(u16_at(file, 22), 1U);
  EXPECT_EQ(u32_at(file, 24), 22050U);
  // Bytes per second equal samples per second because one mono eight-bit sample is one byte.
  EXPECT_EQ(u32_at(file, 28), 22050U);
  EXPECT_EQ(u16_at(file, 32), 1U);
  EXPECT_EQ(u16_at(file, 34), 8U);
  EXPECT_EQ(text_at(file, 36, 4), "data");
  EXPECT_EQ(u32_at(file, 40), n);
  if (n % 2 != 0) {
    EXPECT_EQ(u8_at(file, file.size() - 1), 0U);
  }
  // The case gives its length to the millisecond, so half a millisecond is allowed: 25307 / 22050
  // is about 1.1477 against 1.148.
  EXPECT_NEAR(n / 22050.0, GetParam().seconds, 0.0005);
}

TEST_P(SoundFile, StartsAndEndsOnSilenceAndNeverClips) {
  const std::vector<int> s = sound_samples(read_media(GetParam().file));
  // Also keeps front and back below from being called on an empty vector.
  ASSERT_EQ(s.size(), GetParam().samples);
  EXPECT_EQ(s.front(), 0);
  EXPECT_EQ(s.back(), 0);
  const auto [low, high] = std::minmax_element(s.begin(), s.end());
  // Strict on both sides, so samples stay within -126 to 126, clear of the ends of the eight-bit
  // range.
  EXPECT_GT(*low, -127);
  EXPECT_LT(*high, 127);
  // Loud enough to be heard: the peak uses most of the range.
  EXPECT_GT(std::max(-*low, *high), 90);
  double mean = 0;
  for (const int v : s) mean += v;
  // A constant offset would add to every loudness window and shift the zero crossings that the
  // envelope tests rely on.
  EXPECT_NEAR(mean / static_cast<double>(s.size()), 0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFile,
                         ::testing::Values(SoundCase{"roll2.wav", 24984, 1.133},
                                           SoundCase{"snaretun.wav", 43638, 1.979},
                                           SoundCase{"cimbroll.wav", 25307, 1.148}),
                         testing_support::PrintedTestName());

// Counts sign changes between neighbouring samples, with zero taken as positive: -1, 0, 1 is one
// crossing and -1, 0, -1 is two. Dividing by the length makes sounds of different durations
// comparable. The vector must not be empty.
double zero_crossings_per_second(const std::vector<int>& s) {
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
  return crossings * 22050.0 / static_cast<double>(s.size());
}

TEST(SoundEnvelopes, TheRollIsManyStrokesGrowingLouder) {
  const std::vector<int> s = sound_samples(read_media("roll2.wav"));
  // Strokes show as jumps of the 10 ms loudness.
  int strokes = 0;
  // Starting from zero lets an opening window louder than 4 count as the first stroke.
  double previous = 0;
  for (double t = 0; t + 0.01 < 1.0; t += 0.01) {
    const double now = rms(s, t, t + 0.01);
    // A stroke is a rise of more than 40 percent over the window before. The floor of 4 keeps
    // small wavering in near silence, where ratios are large, from counting.
    if (now > 1.4 * previous && now > 4) ++strokes;
    previous = now;
  }
  EXPECT_GE(strokes, 12);
  EXPECT_GT(rms(s, 0.7, 0.9), 1.5 * rms(s, 0.0, 0.2));
  // The roll lasts 1.133 s, so this window is its tail, which must have fallen well below the
  // loudest part.
  EXPECT_LT(rms(s, 1.08, 1.13), 0.4 * rms(s, 0.7, 0.9));
}

TEST(SoundEnvelopes, TheSnareStrikesAtOnceAndDecays) {
  const std::vector<int> s = sound_samples(read_media("snaretun.wav"));
  double previous = rms(s, 0, 0.1);
  // The first tenth of a second must already be loud, which is the strike; the loop then only has
  // to show the decay.
  EXPECT_GT(previous, 20);
  for (double t = 0.1; t + 0.1 < 1.9; t += 0.1) {
    const double now = rms(s, t, t + 0.1);
    // Each window is held against the one before it. The allowance of 0.5 lets the loudness waver
    // slightly, which matters once the sound is nearly silent.
    EXPECT_LE(now, previous + 0.5) << "at " << t << " s";
    previous = now;
  }
  EXPECT_LT(rms(s, 1.5, 1.97), 2);
}

TEST(SoundEnvelopes, TheCymbalSwellsThenRingsOutAndIsTheBrightest) {
  const std::vector<int> cymbal = sound_samples(read_media("cimbroll.wav"));
  EXPECT_GT(rms(cymbal, 0.6, 0.8), 3 * rms(cymbal, 0.0, 0.1));
  // Ends just inside the 1.148 s of the sound, so the window covers the ring-out.
  EXPECT_LT(rms(cymbal, 1.05, 1.14), 0.5 * rms(cymbal, 0.6, 0.8));
  // More zero crossings per second mean more high-frequency content, which is the measure of
  // brightness here.
  const double cymbal_rate = zero_crossings_per_second(cymbal);
  EXPECT_GT(cymbal_rate, zero_crossings_per_second(sound_samples(read_media("roll2.wav"))));
  EXPECT_GT(cymbal_rate, zero_crossings_per_second(sound_samples(read_media("snaretun.wav"))));
}

}  // namespace
}  // namespace zarvel::testing
