// The caption line through fontconfig and SDL_ttf: a legible size that fits the 12 rows left
// for it, solid ink, and the same mask again without rendering anew.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/linux/fontconfig_font_finder.h"
#include "platform/sdl/sdl_text.h"

namespace zarvel {
namespace {

TEST(SdlTextRenderer, TheCaptionLineIsLegibleAndFitsTwelveRows) {
  SdlTextRenderer renderer(make_fontconfig_font_finder());
  const std::string_view caption = "ZARVEL! ver 1.04 (press space or joy1)";
  const TextMask& mask = renderer.render("MS Sans Serif", 5, caption);
  EXPECT_FALSE(renderer.font_file().empty()) << "fontconfig found no face at all";
  ASSERT_GT(mask.width, 0);
  EXPECT_LE(mask.height, 12);
  EXPECT_GE(mask.height, kSmallestLegiblePixelHeight);
  EXPECT_GT(mask.width, 150);
  EXPECT_LT(mask.width, 276) << "the line fits the window's width";
  const int ink = std::accumulate(mask.ink.begin(), mask.ink.end(), 0);
  EXPECT_GT(ink, 200);
  for (std::uint8_t flag : mask.ink) ASSERT_LE(flag, 1);

  const TextMask* first = &mask;
  const std::vector<std::uint8_t> copy = mask.ink;
  EXPECT_EQ(&renderer.render("MS Sans Serif", 5, caption), first);
  EXPECT_EQ(first->ink, copy);
  const int caption_width = mask.width;
  // Another line replaces the cached one (the reference above now shows it).
  const int word_width = renderer.render("MS Sans Serif", 5, "ZARVEL!").width;
  EXPECT_GT(word_width, 0);
  EXPECT_LT(word_width, caption_width);
}

}  // namespace
}  // namespace zarvel
