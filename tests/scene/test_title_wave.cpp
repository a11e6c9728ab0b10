// Exact pixels of the wave-and-fade draw: the blend's figures, the colour key, the two modes,
// cut rows and columns, scaling, the refusals and the lock failures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scene/cos_table.h"
#include "scene/title_wave.h"
#include "tests/scene/test_title_support.h"

namespace zarvel {
namespace {

using namespace title_test;

// One title pixel drawn without a wave onto the middle of a 3 x 3 surface.
std::uint32_t blend_one(PixelFormat format, Rgb title, std::uint32_t beneath, int alpha,
                        std::uint32_t* title_raw = nullptr) {
  // A 1 x 1 item drawn at (1, 1) with amplitude 0 stays on the surface's middle pixel, so that
  // pixel holds the blend of `title` over `beneath`.
  const TPictureCollectionItem item = make_solid_item(1, 1, title, format);
  // Read from the item before the draw, so a caller can tell a title colour packed wrongly from a
  // blend computed wrongly.
  if (title_raw != nullptr) *title_raw = drawable_pixel(item, 0, 0);
  TDirectDrawSurface surface = make_surface(3, 3, format, beneath);
  draw_wave_alpha(item, surface, 1, 1, 1, 1, 0, 0, 75, 0, alpha);
  return surface.pixels().pixel(1, 1);
}

// `title_raw` is what the title colour must pack to in `format`, and `expected` is the raw surface
// value after the blend over kBackground.
struct BlendCase {
  PixelFormat format;
  Rgb title;
  std::uint32_t title_raw;
  int alpha;
  std::uint32_t expected;
};

TEST(TitleWaveBlend, GivesTheFiguresOverTheBackground) {
  // Each field is blended on its raw value: the title weighs alpha, the background 255 - alpha in
  // red and green but 256 - alpha in blue, and the sum over 256 is cut down. For white 5-6-5 at
  // 237 over background fields 0, 3 and 4: red 31 * 237 / 256 = 28, green (63 * 237 + 3 * 18) /
  // 256 = 58, blue (31 * 237 + 4 * 19) / 256 = 28, packed 0xE75C. Alpha 236 rounds down to the
  // same three fields.
  const BlendCase cases[] = {
      {PixelFormat::Rgb565, kWhite, 0xFFFF, 237, 0xE75C},
      {PixelFormat::Rgb565, kWhite, 0xFFFF, 236, 0xE75C},
      {PixelFormat::Rgb565, kWhite, 0xFFFF, 127, 0x7C11},
      {PixelFormat::Rgb565, kWhite, 0xFFFF, 17, 0x10C5},
      {PixelFormat::Rgb565, kLightGrey, 0xC618, 237, 0xB596},
      {PixelFormat::Rgb565, kGrey, 0x8410, 237, 0x73AF},
      {PixelFormat::Rgb555, kWhite, 0x7FFF, 237, 0x739C},
      // 8-bit fields: red 255 * 237 / 256 = 236, green the same, blue (255 * 237 + 100 * 19) / 256.
      {PixelFormat::Rgb888, kWhite, 0xFFFFFF, 237, 0xECECF3},
      {PixelFormat::Xrgb8888, kWhite, 0xFFFFFF, 237, 0xECECF3},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(std::string(traits(c.format).name) + " alpha " + std::to_string(c.alpha));
    std::uint32_t title_raw = 0;
    EXPECT_EQ(blend_one(c.format, c.title, kBackground, c.alpha, &title_raw), c.expected);
    // Filled in by the blend_one call above, so this check has to come after it.
    EXPECT_EQ(title_raw, c.title_raw);
  }
}

// The two weights add up to 255 in red and green, so a full field f becomes f * 255 / 256, one
// step lower: 31 gives 30, 63 gives 62, 255 gives 254. In blue they add up to 256 and the full
// field stays. Alpha drops out of both sums, which is why one expected value per format serves the
// whole range of alphas.
TEST(TitleWaveBlend, WhiteOverWhiteLowersRedAndGreenOnly) {
  struct Case {
    PixelFormat format;
    std::uint32_t white;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {PixelFormat::Rgb565, 0xFFFF, 0xF7DF},
      {PixelFormat::Rgb555, 0x7FFF, 0x7BDF},
      {PixelFormat::Rgb888, 0xFFFFFF, 0xFEFEFF},
      {PixelFormat::Xrgb8888, 0xFFFFFF, 0xFEFEFF},
  };
  for (const Case& c : cases) {
    for (int alpha = 17; alpha <= 237; ++alpha) {
      SCOPED_TRACE(std::string(traits(c.format).name) + " alpha " + std::to_string(alpha));
      EXPECT_EQ(blend_one(c.format, kWhite, c.white, alpha), c.expected);
    }
  }
}

TEST(TitleWaveBlend, WritesZeroIntoEveryBitOutsideTheFields) {
  // 0x80 over 0x40 at alpha 128: red and green (128 * 128 + 64 * 127) / 256 = 95, blue 96.
  const TPictureCollectionItem item = make_solid_item(1, 1, kWhite, PixelFormat::Xrgb8888);
  // Set as a raw value so that the unused top byte holds 0xAB; the surface holds 0xCD there.
  // Neither may survive the blend or spill into red.
  set_drawable_pixel(item, 0, 0, 0xAB808080);
  TDirectDrawSurface surface = make_surface(1, 1, PixelFormat::Xrgb8888, 0xCD404040);
  draw_wave_alpha(item, surface, 0, 0, 1, 1, 0, 0, 75, 0, 128);
  EXPECT_EQ(surface.pixels().pixel(0, 0), 0x005F5F60u);

  // The unused top bit of 5-5-5, set in both pixels, is 0 after the blend.
  const TPictureCollectionItem item555 = make_solid_item(1, 1, kWhite, PixelFormat::Rgb555);
  // The three title fields are 31 and those beneath are 0, so each becomes 31 * 128 / 256 = 15,
  // and three fields of 15 pack to 0x3DEF.
  set_drawable_pixel(item555, 0, 0, 0xFFFF);
  TDirectDrawSurface surface555 = make_surface(1, 1, PixelFormat::Rgb555, 0x8000);
  draw_wave_alpha(item555, surface555, 0, 0, 1, 1, 0, 0, 75, 0, 128);
  EXPECT_EQ(surface555.pixels().pixel(0, 0), 0x3DEFu);
}

TEST(TitleWaveColorKey, BlackTitlePixelsLeaveAFistBeneathAtFullStrength) {
  for (const PixelFormat format :
       {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888, PixelFormat::Xrgb8888}) {
    SCOPED_TRACE(traits(format).name);
    // A fist of many colours, and over it a white ring whose inside is black.
    TDirectDrawSurface surface = make_surface(12, 8, format);
    // Blue reaches at most 20 * 11 + 7 = 227, so the cast to a byte loses nothing and the colours
    // vary from column to column.
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x)
        surface.pixels().set_pixel(
            x, y, pack_rgb(format, {40, 200, static_cast<std::uint8_t>(20 * x + y)}));
    }
    // A full copy, so that each pixel is later compared with its own earlier colour and not with
    // one background value.
    const TDirectDrawSurface before = surface;
    // The function picks the picture pixels that are black instead of white: columns 1 to 4 of
    // rows 1 and 2, which leaves a white ring one pixel thick.
    const TPictureCollectionItem ring = make_solid_item(
        6, 4, kWhite, format, [](int x, int y) { return x > 0 && x < 5 && y > 0 && y < 3; });
    draw_wave_alpha(ring, surface, 3, 2, 6, 4, 0, 0, 75, 0, 237);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        // The 6 x 4 ring at (3, 2) covers surface columns 3 to 8 and rows 2 to 5; its black inside
        // falls on columns 4 to 7 of rows 3 and 4.
        const bool under_ring = x >= 3 && x < 9 && y >= 2 && y < 6;
        const bool inside_ring = x > 3 && x < 8 && y > 2 && y < 5;
        const bool changed = surface.pixels().pixel(x, y) != before.pixels().pixel(x, y);
        // Checks both ways at once: a ring pixel that was not drawn fails just as a touched pixel
        // inside or around the ring does.
        EXPECT_EQ(changed, under_ring && !inside_ring) << "at " << x << "," << y;
      }
    }
  }
}

TEST(TitleWaveColorKey, ComparesOnlyTheLow24BitsOfA32BitPixel) {
  const TPictureCollectionItem item = make_solid_item(3, 1, kWhite, PixelFormat::Xrgb8888);
  set_drawable_pixel(item, 0, 0, 0xFF000000);  // black with the unused byte set: still the key
  set_drawable_pixel(item, 1, 0, 0xFF000001);  // blue 1: drawn
  // 128 blends and 255 copies, so the key is tested in both modes. At 128 the second pixel becomes
  // 0x00070708: red and green 16 * 127 / 256 = 7, blue (1 * 128 + 16 * 128) / 256 = 8.
  for (const int alpha : {128, 255}) {
    SCOPED_TRACE(alpha);
    TDirectDrawSurface surface = make_surface(3, 1, PixelFormat::Xrgb8888, 0x00101010);
    draw_wave_alpha(item, surface, 0, 0, 3, 1, 0, 0, 75, 0, alpha);
    EXPECT_EQ(surface.pixels().pixel(0, 0), 0x00101010u);
    EXPECT_NE(surface.pixels().pixel(1, 0), 0x00101010u);
    EXPECT_NE(surface.pixels().pixel(2, 0), 0x00101010u);
  }
}

TEST(TitleWaveCopyMode, AtAlpha255OrMoreWritesTheTitlesRawValue) {
  const TPictureCollectionItem item = make_solid_item(1, 1, kWhite, PixelFormat::Xrgb8888);
  // The 0xAB in the unused byte tells the modes apart: a raw copy carries it over, a blend clears
  // it.
  set_drawable_pixel(item, 0, 0, 0xAB123456);
  // 255 is the lowest alpha that copies and 254 the highest that blends. 100000 shows that a large
  // alpha is not used as a weight, which would overflow the fields.
  const struct {
    int alpha;
    std::uint32_t expected;
  } cases[] = {
      {255, 0xAB123456},
      {256, 0xAB123456},
      {100000, 0xAB123456},
      // Blend at 254: red (0x12 * 254 + 0x40) / 256 = 18, green (0x34 * 254 + 0x40) / 256 = 51,
      // blue (0x56 * 254 + 0x40 * 2) / 256 = 85; the top byte becomes 0.
      {254, 0x00123355},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    TDirectDrawSurface surface = make_surface(1, 1, PixelFormat::Xrgb8888, 0x00404040);
    draw_wave_alpha(item, surface, 0, 0, 1, 1, 0, 0, 75, 0, c.alpha);
    EXPECT_EQ(surface.pixels().pixel(0, 0), c.expected);
  }
}

TEST(TitleWaveCopyMode, OnAnIndexedSurfaceWavesButDoesNotFade) {
  // Three columns: white, black, red, over 53 rows, so each row shows where it went.
  const TPictureCollectionItem item = make_item(
      3, 53, {kBlack, kWhite, kRed}, [](int x, int) { return x == 0   ? 1
                                                             : x == 1 ? 0
                                                                      : 2; },
      PixelFormat::Indexed8);
  // On an indexed item the raw value is the palette index, so white is 1 and red is 2, while black
  // is index 0, the colour key.
  const std::uint32_t white = drawable_pixel(item, 0, 0);
  const std::uint32_t red = drawable_pixel(item, 2, 0);
  ASSERT_EQ(white, 1u);
  ASSERT_EQ(red, 2u);
  // These alphas would blend in the other formats; here the indices must arrive unchanged, since a
  // weighted mix of two indices would name an unrelated palette entry.
  for (const int alpha : {17, 127, 237}) {
    SCOPED_TRACE(alpha);
    TDirectDrawSurface surface = make_surface(24, 53, PixelFormat::Indexed8);
    draw_wave_alpha(item, surface, 10, 0, 3, 53, 0, 7, 75, 0, alpha);
    for (int r = 0; r < 53; ++r) {
      // With amplitude 7 `left` lies between 3 and 17, so the red column is at most 19 and no row
      // is cut by the 24-column surface.
      const int left = 10 + kOffsetsAtTitlePhase0[r];
      ASSERT_EQ(changed_columns(surface, r), (std::vector<int>{left, left + 2})) << "row " << r;
      EXPECT_EQ(surface.pixels().pixel(left, r), white);
      // The black middle column is the key, so the background shows through between the two drawn
      // columns, shifted along with them.
      EXPECT_EQ(surface.pixels().pixel(left + 1, r), kBackground);
      EXPECT_EQ(surface.pixels().pixel(left + 2, r), red);
    }
  }
}

// A 32-bit picture whose every pixel names its own column and row, for checking which picture
// pixel each surface pixel took.
constexpr std::uint32_t numbered(int x, int y) {
  // The + 1 keeps pixel (0, 0) from being 0, which is the colour key and would not be drawn.
  // Column 4 of row 2 gives 0x00030005.
  return (static_cast<std::uint32_t>(y + 1) << 16) | static_cast<std::uint32_t>(x + 1);
}
TPictureCollectionItem numbered_item(int width, int height) {
  TPictureCollectionItem item = make_solid_item(width, height, kWhite, PixelFormat::Xrgb8888);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) set_drawable_pixel(item, x, y, numbered(x, y));
  }
  return item;
}

TEST(TitleWaveGeometry, CutsColumnsAtBothSidesAndScalesBySixteenSixteenSteps) {
  // No wave, copy mode: surface pixel (x, y) shows picture pixel (i * 20 / width, r * 6 / height)
  // with i = x - left and r = y - top; every case's steps are exact.
  const TPictureCollectionItem item = numbered_item(20, 6);
  const struct {
    const char* name;
    int left, top, width, height;
  } cases[] = {
      {"cut at both sides", -5, 0, 20, 6}, {"cut at the right", 3, 1, 20, 6},
      {"twice as wide", -7, 0, 40, 6},     {"half as wide", 3, 0, 10, 6},
      {"twice as high", 0, -3, 20, 12},    {"half as high", 1, 2, 20, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDirectDrawSurface surface = make_surface(12, 8, PixelFormat::Xrgb8888);
    // Amplitude 0 keeps the rows straight and alpha 255 copies raw values, so a surface pixel
    // names the exact picture pixel it came from.
    draw_wave_alpha(item, surface, c.left, c.top, c.width, c.height, 0, 0, 75, 0, 255);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        // A cut must start partway into the picture. In "twice as wide" surface column 0 has i = 7
        // and shows picture column 7 * 20 / 40 = 3; in "twice as high" surface row 0 has r = 3 and
        // shows picture row 3 * 6 / 12 = 1.
        const int i = x - c.left;
        const int r = y - c.top;
        // i and r are tested before they are divided, because integer division truncates toward
        // zero: i = -1 at width 40 would give column 0 and count as covered.
        const bool covered = i >= 0 && i < c.width && r >= 0 && r < c.height;
        const std::uint32_t expected =
            covered ? numbered(i * 20 / c.width, r * 6 / c.height) : kBackground;
        ASSERT_EQ(surface.pixels().pixel(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST(TitleWaveGeometry, DrawsTheChosenPatternOnly) {
  // `left` and `top` are where the chosen pattern begins in the picture. A pattern width or height
  // of 0 means the whole picture in that direction, so width 0 with height 2 makes patterns of 8 x
  // 2.
  const struct {
    int pattern_width, pattern_height, pattern, left, top;
  } cases[] = {
      {4, 0, 1, 4, 0},  // an 8 x 6 picture cut into two 4 x 6 patterns
      {0, 2, 2, 0, 4},  // into three 8 x 2 patterns
      {4, 3, 3, 4, 3},  // into four 4 x 3 patterns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    TPictureCollectionItem item = numbered_item(8, 6);
    item.PatternWidth = c.pattern_width;
    item.PatternHeight = c.pattern_height;
    // Once the pattern size is set, these give the size of one pattern, so the draw below is
    // unscaled.
    const int width = item.width();
    const int height = item.height();
    // Drawn at (1, 1), even the widest and highest patterns leave a free border on this surface,
    // so pixels drawn beyond the pattern's edges would show.
    TDirectDrawSurface surface = make_surface(10, 8, PixelFormat::Xrgb8888);
    draw_wave_alpha(item, surface, 1, 1, width, height, c.pattern, 0, 75, 0, 255);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool covered = x >= 1 && x < 1 + width && y >= 1 && y < 1 + height;
        const std::uint32_t expected =
            covered ? numbered(c.left + x - 1, c.top + y - 1) : kBackground;
        ASSERT_EQ(surface.pixels().pixel(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST(TitleWaveGeometry, RowsCutOffAboveOrBelowKeepTheWaveOfTheOthers) {
  // A three-column picture 53 rows high, copied with the title's ripple at phase 0 onto a surface
  // 20 rows high: surface row s shows title row r = s - top, shifted by the offset of row r.
  const TPictureCollectionItem item = numbered_item(3, 53);
  // At -40 title rows 40 to 52 land on surface rows 0 to 12 and the rest stays empty; at -52 only
  // title row 52 is left, at 19 only title row 0.
  for (const int top : {0, -1, -10, -40, -52, 10, 19}) {
    SCOPED_TRACE(top);
    TDirectDrawSurface surface = make_surface(30, 20, PixelFormat::Xrgb8888);
    draw_wave_alpha(item, surface, 10, top, 3, 53, 0, 7, 75, 0, 255);
    for (int s = 0; s < 20; ++s) {
      const int r = s - top;
      // Besides checking that nothing is drawn beyond the title, this keeps r within the 53
      // offsets read below.
      if (r < 0 || r >= 53) {
        EXPECT_TRUE(changed_columns(surface, s).empty()) << "row " << s;
        continue;
      }
      // The offset belongs to the title row, not the surface row: at top -10 surface row 0 must be
      // shifted by the offset of row 10. A wave restarted at the first visible row would fail
      // here.
      const int left = 10 + kOffsetsAtTitlePhase0[r];
      ASSERT_EQ(changed_columns(surface, s), (std::vector<int>{left, left + 1, left + 2}))
          << "row " << s;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(surface.pixels().pixel(left + i, s), numbered(i, r));
    }
  }
}

// The sideways shift of each of `height` rows, read back from a one-pixel-wide marker copied
// onto a surface with its unshifted column at 40.
std::vector<int> marker_offsets(int height, int amplitude, int wave_length, int phase) {
  const TPictureCollectionItem marker = make_solid_item(1, height, kWhite, PixelFormat::Xrgb8888);
  // 81 columns leave 40 on either side of column 40, so a shift of up to 40 in either direction
  // stays on the surface.
  TDirectDrawSurface surface = make_surface(81, height, PixelFormat::Xrgb8888);
  draw_wave_alpha(marker, surface, 40, 0, 1, height, 0, amplitude, wave_length, phase, 255);
  std::vector<int> offsets;
  for (int r = 0; r < height; ++r) {
    const std::vector<int> columns = changed_columns(surface, r);
    // 1000 marks a row with no changed column or with several. No expected list holds it, so such
    // a row fails the comparison.
    offsets.push_back(columns.size() == 1 ? columns[0] - 40 : 1000);
  }
  return offsets;
}

TEST(TitleWaveRipple, FollowsPhaseAmplitudeAndWaveLength) {
  const std::vector<int> at_phase0(std::begin(kOffsetsAtTitlePhase0),
                                   std::end(kOffsetsAtTitlePhase0));
  std::vector<int> turned;
  // The wave half a period on, with the amplitude's sign turned, or with the wave length's sign
  // turned at phase 0, gives the same offsets with opposite signs, so one list serves the three
  // cases.
  for (const int offset : at_phase0) turned.push_back(-offset);
  // A period is 256 phase steps. The case at 510 is compared with a drawn result at 254, so it
  // checks the period and not the figures. With wave length 0 the row adds nothing to the index
  // and all rows share the offset of the phase: 0 at phase 0, the full 7 at phase 64, a quarter
  // period on.
  const struct {
    const char* name;
    int amplitude, wave_length, phase;
    std::vector<int> expected;
  } cases[] = {
      {"the title at phase 0", 7, 75, 0, at_phase0},
      {"half a period on", 7, 75, 128, turned},
      {"a whole period on", 7, 75, 256, at_phase0},
      {"the largest phase the frame step passes, 510 = 254 + 256", 7, 75, 510,
       marker_offsets(53, 7, 75, 254)},
      {"amplitude turned", -7, 75, 0, turned},
      // Truncation toward zero makes the index of row r exactly minus that of the positive
      // wave length, so the ripple mirrors; rounding down would put it one index off.
      {"wave length turned", 7, -75, 0, turned},
      {"wave length 0 at phase 0: no ripple", 7, 0, 0, std::vector<int>(53, 0)},
      {"wave length 0 at phase 64: every row at the crest", 7, 0, 64, std::vector<int>(53, 7)},
      {"no amplitude", 0, 75, 17, std::vector<int>(53, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marker_offsets(53, c.amplitude, c.wave_length, c.phase), c.expected);
  }
}

// What each refusal and each lock failure case starts from: a 4 x 3 white picture that the
// unchanged arguments draw onto a 10 x 8 surface.
struct DrawSetup {
  // The item and the surface share a format because different formats raise PixelFormatMismatch,
  // which would hide the refusal or lock failure under test.
  TPictureCollectionItem item = make_solid_item(4, 3, kWhite, PixelFormat::Rgb565);
  TDirectDrawSurface surface = make_surface(10, 8, PixelFormat::Rgb565);
  int x = 2, y = 2, width = 4, height = 3, pattern = 0, amplitude = 7, wave_length = 75, phase = 0,
      alpha = 237;
  void draw() {
    draw_wave_alpha(item, surface, x, y, width, height, pattern, amplitude, wave_length, phase,
                    alpha);
  }
};

TEST(TitleWaveRefusals, DrawNothingAndLeaveNothingLocked) {
  const struct {
    const char* name;
    // A plain function pointer is enough since the lambdas capture nothing; each one changes a
    // DrawSetup built afresh for its case.
    void (*change)(DrawSetup&);
  } cases[] = {
      {"item not ready", [](DrawSetup& s) { s.item.drop_drawable(); }},
      {"pattern -1", [](DrawSetup& s) { s.pattern = -1; }},
      {"pattern 1 of one", [](DrawSetup& s) { s.pattern = 1; }},
      {"alpha 0", [](DrawSetup& s) { s.alpha = 0; }},
      {"alpha -1", [](DrawSetup& s) { s.alpha = -1; }},
      {"width 0", [](DrawSetup& s) { s.width = 0; }},
      {"height 0", [](DrawSetup& s) { s.height = 0; }},
      {"width -4", [](DrawSetup& s) { s.width = -4; }},
      {"height -3", [](DrawSetup& s) { s.height = -3; }},
      {"destination 0 wide",
       [](DrawSetup& s) { s.surface = make_surface(0, 8, PixelFormat::Rgb565); }},
      {"destination 0 high",
       [](DrawSetup& s) { s.surface = make_surface(10, 0, PixelFormat::Rgb565); }},
      {"pattern reaches outside the picture's drawable",
       [](DrawSetup& s) {
         // Pattern 0 is now 8 wide while the drawable is still 4 wide. The indices grow to 8 * 3 =
         // 24 to match the new size, so only the drawable is too small.
         s.item.picture.width = 8;  // the picture changed after its drawable was made
         s.item.picture.indices.resize(8 * 3);
       }},
      {"picture's drawable is empty",
       [](DrawSetup& s) {
         // The drawable is made at 0 x 0 and the picture is then given a size of 4 x 3, so the
         // pattern has a size but no drawable pixels behind it.
         s.item = make_solid_item(0, 0, kWhite, PixelFormat::Rgb565);
         s.item.picture.width = 4;
         s.item.picture.height = 3;
       }},
  };
  {
    // Without this control the cases below could pass because the setup draws nothing anyway; it
    // ties each refusal to the one change made.
    DrawSetup unchanged;
    const std::vector<std::byte> before = bytes_of(unchanged.surface);
    unchanged.draw();
    ASSERT_NE(bytes_of(unchanged.surface), before) << "the unchanged arguments must draw";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawSetup setup;
    c.change(setup);
    // Taken after the change, because some changes replace the surface.
    const std::vector<std::byte> before = bytes_of(setup.surface);
    EXPECT_NO_THROW(setup.draw());
    EXPECT_EQ(bytes_of(setup.surface), before);
    EXPECT_FALSE(setup.surface.locked());
    // The "item not ready" case has dropped its drawable, so there is no lock to ask about.
    if (setup.item.drawable() != nullptr) {
      EXPECT_FALSE(setup.item.drawable()->locked());
    }
  }
}

TEST(TitleWaveRefusals, AnotherFormatRaisesAsTheKeyedDrawDoesAndDrawsNothing) {
  DrawSetup setup;
  setup.surface = make_surface(10, 8, PixelFormat::Xrgb8888);
  const std::vector<std::byte> before = bytes_of(setup.surface);
  try {
    setup.draw();
    // Reached only when the draw returns without throwing; an exception of another type is not
    // caught here and fails the test too.
    ADD_FAILURE() << "no PixelFormatMismatch";
  } catch (const PixelFormatMismatch& error) {
    // The message names the picture's format first and the surface's second.
    EXPECT_STREQ(error.what(), "draw between pixel formats: 5-6-5 onto 32-bit");
  }
  EXPECT_EQ(bytes_of(setup.surface), before);
  EXPECT_FALSE(setup.surface.locked());
  EXPECT_FALSE(setup.item.drawable()->locked());
}

TEST(TitleWaveLocks, ASurfaceThatCannotBeLockedGetsNoTitleAndEveryLockTakenIsReleased) {
  enum class Failing { Destination, Picture };
  enum class How { Lost, LocksRefused, AlreadyLocked };
  const struct {
    const char* name;
    Failing failing;
    How how;
  } cases[] = {
      {"back surface lost", Failing::Destination, How::Lost},
      {"back surface refuses locks", Failing::Destination, How::LocksRefused},
      {"back surface already locked", Failing::Destination, How::AlreadyLocked},
      {"picture lost", Failing::Picture, How::Lost},
      {"picture refuses locks", Failing::Picture, How::LocksRefused},
      {"picture already locked", Failing::Picture, How::AlreadyLocked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawSetup setup;
    // The item hands out its drawable read-only; losing it is the display's doing.
    TDirectDrawSurface& failing = c.failing == Failing::Destination
                                      ? setup.surface
                                      : const_cast<TDirectDrawSurface&>(*setup.item.drawable());
    // For AlreadyLocked the test holds the lock itself, so the draw cannot get one. `held` is
    // declared after `setup` and so is destroyed first, releasing the lock while the surface still
    // exists, even if the block is left early.
    std::optional<TDirectDrawSurface::Lock> held =
        c.how == How::AlreadyLocked ? failing.lock() : std::nullopt;
    if (c.how == How::Lost) failing.set_lost(true);
    if (c.how == How::LocksRefused) failing.set_locks_refused(true);
    const std::vector<std::byte> before = bytes_of(setup.surface);
    EXPECT_NO_THROW(setup.draw());
    EXPECT_EQ(bytes_of(setup.surface), before);
    // The only lock that may remain after the draw is the one the test holds. The draw needs both
    // surfaces, so if it has locked one when the other fails, it must release the first.
    const bool held_destination = held.has_value() && c.failing == Failing::Destination;
    const bool held_picture = held.has_value() && c.failing == Failing::Picture;
    EXPECT_EQ(setup.surface.locked(), held_destination);
    EXPECT_EQ(setup.item.drawable()->locked(), held_picture);

    // Once the surface can be locked again, the next call draws.
    held.reset();
    failing.set_lost(false);
    failing.set_locks_refused(false);
    setup.draw();
    EXPECT_NE(bytes_of(setup.surface), before);
    EXPECT_FALSE(setup.surface.locked());
    EXPECT_FALSE(setup.item.drawable()->locked());
  }
}

}  // namespace
}  // namespace zarvel
