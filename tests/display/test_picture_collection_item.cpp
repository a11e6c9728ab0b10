// Drawables made from pictures in every format: colours converted once, black and masked icon
// pixels the colour key, patterns, and the draw's refusals; the image list's items by index.
#include <gtest/gtest.h>

#include <utility>

#include "base/errors.h"
#include "display/dx_image_list.h"
#include "display/picture_collection_item.h"

namespace zarvel {
namespace {

// Builds a 4 x 1 picture with one index per pixel: black, green, white, teal. Colour entries hold
// blue first, then green, then red, which is why teal is written {128, 128, 0, 0}. Entry 0 is left
// zeroed and so is black.
Picture four_colour_picture() {
  Picture picture;
  picture.picture_class = PictureClass::Icon;
  picture.width = 4;
  picture.height = 1;
  picture.bits_per_pixel = 4;
  picture.colors.assign(16, ColorTableEntry{});
  picture.colors[10] = {0, 255, 0, 0};      // green
  picture.colors[15] = {255, 255, 255, 0};  // white
  picture.colors[6] = {128, 128, 0, 0};     // teal
  picture.indices = {0, 10, 15, 6};
  return picture;
}

// Palette entries hold red first, unlike the picture's colours. Green and white sit at 250 and 255
// rather than at the picture's own 10 and 15, so copying indices without converting them would
// show.
Palette system_like_palette() {
  Palette palette{};
  palette[6] = {0, 128, 128};
  palette[250] = {0, 255, 0};
  palette[255] = {255, 255, 255};
  return palette;
}

TEST(PictureCollectionItem, DrawablesTakeEachColourInTheBackSurfacesFormat) {
  struct Case {
    PixelFormat format;
    std::uint32_t green;
    std::uint32_t white;
    std::uint32_t teal;
  };
  // The 16-bit values follow from each channel's width. Teal's 128 becomes 16 in five bits and 32
  // in six, so Rgb565 gives 32 << 5 | 16 = 0x0410, while Rgb555 gives 16 << 5 | 16 = 0x0210.
  const Case cases[] = {
      {PixelFormat::Indexed8, 250, 255, 6},
      {PixelFormat::Rgb555, 0x03E0, 0x7FFF, 0x0210},
      {PixelFormat::Rgb565, 0x07E0, 0xFFFF, 0x0410},
      {PixelFormat::Rgb888, 0x00FF00, 0xFFFFFF, 0x008080},
      {PixelFormat::Xrgb8888, 0x00FF00, 0xFFFFFF, 0x008080},
  };
  for (const Case& c : cases) {
    TPictureCollectionItem item;
    item.picture = four_colour_picture();
    EXPECT_FALSE(item.ready());
    item.make_drawable(c.format, system_like_palette());
    ASSERT_TRUE(item.ready());
    const Surface& pixels = item.drawable()->pixels();
    EXPECT_EQ(pixels.format(), c.format);
    EXPECT_EQ(pixels.pixel(0, 0), 0u) << "black is the colour key";
    EXPECT_EQ(pixels.pixel(1, 0), c.green) << traits(c.format).name;
    EXPECT_EQ(pixels.pixel(2, 0), c.white) << traits(c.format).name;
    EXPECT_EQ(pixels.pixel(3, 0), c.teal) << traits(c.format).name;
  }
}

TEST(PictureCollectionItem, MaskedIconPixelsBecomeTheKey) {
  TPictureCollectionItem item;
  item.picture = four_colour_picture();
  // The mask has one entry per pixel and marks the white one. White would otherwise be 0xFFFF, so
  // the 0 read back can only come from the mask, and the unmasked green beside it must survive.
  item.picture.transparent = {0, 0, 1, 0};
  item.make_drawable(PixelFormat::Rgb565, {});
  EXPECT_EQ(item.drawable()->pixels().pixel(2, 0), 0u);
  EXPECT_EQ(item.drawable()->pixels().pixel(1, 0), 0x07E0u);
}

TEST(PictureCollectionItem, PatternsAndRefusedDraws) {
  TPictureCollectionItem item;
  item.picture = four_colour_picture();
  EXPECT_EQ(item.pattern_count(), 1);
  EXPECT_EQ(item.pattern_rect(0), (Rect{0, 0, 4, 1}));
  EXPECT_FALSE(item.pattern_rect(1).has_value());
  EXPECT_FALSE(item.pattern_rect(-1).has_value());
  // The 4-pixel picture now splits into 4 / 2 = 2 patterns, the second starting at x = 2, and
  // width() reports a pattern's width instead of the picture's.
  item.PatternWidth = 2;
  EXPECT_EQ(item.pattern_count(), 2);
  EXPECT_EQ(item.pattern_rect(1), (Rect{2, 0, 2, 1}));
  EXPECT_EQ(item.width(), 2);
  // Zero makes the whole picture one pattern again, so pattern 1 does not exist in the draws
  // below.
  item.PatternWidth = 0;

  TDirectDrawSurface target(4, 1, PixelFormat::Xrgb8888);
  target.fill(7);
  item.Draw(target, 0, 0, 0);  // not ready: nothing
  EXPECT_EQ(target.pixels().pixel(1, 0), 7u);
  item.make_drawable(PixelFormat::Xrgb8888, {});
  item.Draw(target, 0, 0, 1);  // no such pattern: nothing
  EXPECT_EQ(target.pixels().pixel(1, 0), 7u);
  // Pixel 0 is black, the colour key, so the target keeps its 7 there while green is written
  // beside it.
  item.Draw(target, 0, 0, 0);
  EXPECT_EQ(target.pixels().pixel(0, 0), 7u);
  EXPECT_EQ(target.pixels().pixel(1, 0), 0x00FF00u);
  item.drop_drawable();
  EXPECT_FALSE(item.ready());
}

TEST(ImageList, ItemsByIndexAsTheWaveListGivesThem) {
  TDXImageList images;
  images.Add({}).Name = "first";
  images.Add({}).Name = "second";
  EXPECT_EQ(images.Count(), 2u);
  EXPECT_EQ(images.Items(1).Name, "second");
  EXPECT_EQ(std::as_const(images).Items(0).Name, "first");
  try {
    // Index 2 equals the count, the first position past the end.
    std::as_const(images).Items(2);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (2)");
    EXPECT_EQ(error.class_name(), "EListError");
  }
  images.Clear();
  EXPECT_EQ(images.Count(), 0u);
}

}  // namespace
}  // namespace zarvel
