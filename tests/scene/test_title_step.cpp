// The title's part of the frame step: its place, ripple and fade from TitlePhase, the count-down,
// and a frame whose surfaces cannot be locked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene/cos_table.h"
#include "scene/title_step.h"
#include "scene/title_wave.h"
#include "tests/scene/test_title_support.h"

namespace zarvel {
namespace {

using namespace title_test;

// The title's size, black but for white in the columns listed.
TPictureCollectionItem title_with_white_columns(std::vector<int> columns, PixelFormat format) {
  return make_solid_item(198, 53, kWhite, format, [columns](int x, int) {
    return std::find(columns.begin(), columns.end(), x) == columns.end();
  });
}

TEST(TitleStep, RippleOfEveryRowAtTheFiguresPhases) {
  std::vector<int> at0(std::begin(kOffsetsAtTitlePhase0), std::end(kOffsetsAtTitlePhase0));
  std::vector<int> at32(std::begin(kOffsetsAtTitlePhase32), std::end(kOffsetsAtTitlePhase32));
  std::vector<int> at64;
  for (const int offset : at0) at64.push_back(-offset);
  const struct {
    std::uint8_t title_phase;
    std::vector<int> offsets;
  } cases[] = {{0, at0}, {32, at32}, {64, at64}, {128, at0}};

  // The first and last column of the title show where each of its rows went.
  const TPictureCollectionItem title = title_with_white_columns({0, 197}, PixelFormat::Xrgb8888);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.title_phase));
    TDirectDrawSurface back = make_surface(276, 90, PixelFormat::Xrgb8888);
    std::uint8_t phase = c.title_phase;
    draw_title(title, back, phase);
    for (int y = 0; y < 90; ++y) {
      if (y < 18 || y > 70) {
        EXPECT_TRUE(changed_columns(back, y).empty()) << "row " << y;
        continue;
      }
      const int left = 39 + c.offsets[static_cast<std::size_t>(y - 18)];
      EXPECT_EQ(changed_columns(back, y), (std::vector<int>{left, left + 197})) << "row " << y;
    }
  }
}

TEST(TitleStep, AlphaFromTheCosineAndTheCountDown) {
  const struct {
    std::uint8_t title_phase;
    int alpha;
    std::uint32_t white_over_background;  // 5-6-5, over the raw value 0x0064
  } cases[] = {
      {0, 237, 0xE75C},  {255, 236, 0xE75C}, {64, 127, 0x7C11},
      {128, 17, 0x10C5}, {192, 127, 0x7C11},
  };
  const TPictureCollectionItem title = make_solid_item(198, 53, kWhite, PixelFormat::Rgb565);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.title_phase));
    EXPECT_EQ(title_alpha(c.title_phase), c.alpha);
    TDirectDrawSurface back = make_surface(276, 90, PixelFormat::Rgb565);
    std::uint8_t phase = c.title_phase;
    const TitleFrame frame = draw_title(title, back, phase);
    EXPECT_EQ(frame.phase, c.title_phase);
    EXPECT_EQ(frame.wave_phase, 2 * c.title_phase);
    EXPECT_EQ(frame.alpha, c.alpha);
    EXPECT_EQ(phase, static_cast<std::uint8_t>(c.title_phase - 1));
    // The middle of the title is covered whatever the ripple does.
    EXPECT_EQ(back.pixels().pixel(139, 44), c.white_over_background);
    EXPECT_EQ(back.pixels().pixel(139, 17), kBackground);
  }
}

TEST(TitleStep, CountsDownThroughEveryPhaseAndWraps) {
  const TPictureCollectionItem title = make_solid_item(198, 53, kWhite, PixelFormat::Rgb565);
  TDirectDrawSurface back = make_surface(276, 90, PixelFormat::Rgb565);
  std::uint8_t phase = 0;
  for (int frame = 0; frame < 512; ++frame) {
    const int expected = (256 - frame % 256) % 256;  // 0, 255, 254, ..., 1, 0, ...
    const TitleFrame used = draw_title(title, back, phase);
    ASSERT_EQ(used.phase, expected) << "frame " << frame;
    ASSERT_EQ(used.wave_phase, 2 * expected);
    ASSERT_EQ(used.alpha, title_alpha(static_cast<std::uint8_t>(expected)));
  }
  EXPECT_EQ(phase, 0);
}

TEST(TitleStep, CentresByHalvingTowardZeroFromTheBackSurfacesSize) {
  // A marker in column 100 of every row; at TitlePhase 0 row r is shifted by the figures' offset.
  const TPictureCollectionItem title = title_with_white_columns({100}, PixelFormat::Rgb565);
  const struct {
    int width, height, left, top;
  } cases[] = {
      {276, 90, 39, 18},   {198, 53, 0, 0},    {197, 52, 0, 0},
      {196, 51, -1, -1},   {195, 90, -1, 18},  // -3 halved toward zero, not down to -2
      {100, 20, -49, -16}, {99, 19, -49, -17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TDirectDrawSurface back = make_surface(c.width, c.height, PixelFormat::Rgb565);
    std::uint8_t phase = 0;
    draw_title(title, back, phase);
    for (int y = 0; y < c.height; ++y) {
      const int r = y - c.top;
      const std::vector<int> expected =
          r < 0 || r >= 53 ? std::vector<int>{}
                           : std::vector<int>{c.left + 100 + kOffsetsAtTitlePhase0[r]};
      EXPECT_EQ(changed_columns(back, y), expected) << "row " << y;
    }
  }
}

TEST(TitleStep, ABackSurface195WideCutsTheTitlesFirstColumnOnly) {
  // Columns 0, 1 and 2 red, green and blue: at TitlePhase 0 row 0 is not shifted, so the left edge
  // at -1 shows green and blue at columns 0 and 1; row 15, shifted by 7, shows all three from 6.
  const TPictureCollectionItem title = make_item(
      198, 53, {kBlack, kRed, kGreen, kBlue}, [](int x, int) { return x < 3 ? x + 1 : 0; },
      PixelFormat::Xrgb8888);
  TDirectDrawSurface back = make_surface(195, 90, PixelFormat::Xrgb8888);
  std::uint8_t phase = 0;
  draw_title(title, back, phase);
  EXPECT_EQ(changed_columns(back, 18), (std::vector<int>{0, 1}));
  EXPECT_GT(back.pixels().pixel(0, 18) & 0x00FF00, back.pixels().pixel(0, 18) & 0x0000FF);
  EXPECT_GT(back.pixels().pixel(1, 18) & 0x0000FF, back.pixels().pixel(1, 18) & 0x00FF00);
  EXPECT_EQ(changed_columns(back, 33), (std::vector<int>{6, 7, 8}));
  EXPECT_GT(back.pixels().pixel(6, 33) & 0xFF0000, back.pixels().pixel(6, 33) & 0x00FF00);
}

TEST(TitleStep, AFrameThatCannotLockShowsNoTitleAndTheNextDrawsWithItsOwnPhase) {
  const TPictureCollectionItem title = make_solid_item(198, 53, kWhite, PixelFormat::Rgb565);
  TDirectDrawSurface back = make_surface(276, 90, PixelFormat::Rgb565);
  std::uint8_t phase = 0;

  back.set_locks_refused(true);
  const TitleFrame missed = draw_title(title, back, phase);
  EXPECT_EQ(missed.phase, 0);
  EXPECT_EQ(phase, 255);
  EXPECT_EQ(bytes_of(back), bytes_of(make_surface(276, 90, PixelFormat::Rgb565)));
  EXPECT_FALSE(back.locked());
  EXPECT_FALSE(title.drawable()->locked());

  back.set_locks_refused(false);
  const TitleFrame drawn = draw_title(title, back, phase);
  EXPECT_EQ(drawn.phase, 255);
  EXPECT_EQ(drawn.alpha, 236);
  TDirectDrawSurface expected = make_surface(276, 90, PixelFormat::Rgb565);
  draw_wave_alpha(title, expected, 39, 18, 198, 53, 0, 7, 75, 510, 236);
  EXPECT_EQ(bytes_of(back), bytes_of(expected));
  EXPECT_NE(bytes_of(back), bytes_of(make_surface(276, 90, PixelFormat::Rgb565)));
}

}  // namespace
}  // namespace zarvel
