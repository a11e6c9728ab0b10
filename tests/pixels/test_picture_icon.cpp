// Icons from pictures: black is transparent, every other colour opaque; the desktop's icons are
// the picture redrawn at each size with a dark outline, nothing blended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels/picture_icon.h"

namespace zarvel {
namespace {

TEST(PictureIcon, BlackIsTransparentAndEveryOtherColourOpaque) {
  Picture picture;
  picture.width = 3;
  picture.height = 2;
  picture.colors = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}, {0x10, 0x20, 0x30, 0}};
  picture.indices = {0, 1, 2, 2, 7, 0};  // 7: past the colour table
  EXPECT_EQ(icon_from_picture(picture),
            (std::vector<std::uint32_t>{0, 0xFFFFFFFF, 0xFF302010, 0xFF302010, 0, 0}));
}

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;

// Pictures and icons drawn as text, a character a pixel: '.' transparent, '#' white, 'r' red,
// 'o' the outline.
std::vector<std::uint32_t> pixels_of(const std::vector<std::string>& rows) {
  std::vector<std::uint32_t> pixels;
  for (const std::string& row : rows) {
    for (const char c : row) {
      pixels.push_back(c == '#' ? kWhite : c == 'r' ? kRed : c == 'o' ? kIconOutlineColour : 0);
    }
  }
  return pixels;
}

std::vector<std::string> rows_of(const std::vector<std::uint32_t>& pixels, int size) {
  std::vector<std::string> rows;
  for (int y = 0; y < size; ++y) {
    std::string row;
    for (int x = 0; x < size; ++x) {
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * size + x)];
      row += pixel == 0 ? '.' : pixel == kWhite ? '#' : pixel == kRed ? 'r'
             : pixel == kIconOutlineColour ? 'o' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// A shape with a one-pixel gap that reaches in from the edge, and its outline at its own size:
// the gap becomes outline, as does every pixel that touches the shape, corners included.
const std::vector<std::string> kShape = {
    "......",
    "..#.#.",
    ".##.#.",
    ".####.",
    "..r#..",
    "......",
};
const std::vector<std::string> kShapeOutlined = {
    ".ooooo",
    "oo#o#o",
    "o##o#o",
    "o####o",
    "oor#oo",
    ".oooo.",
};

TEST(PictureIcon, AtItsOwnSizeTheOutlineIsEveryPixelThatTouchesTheShape) {
  EXPECT_EQ(rows_of(outlined_icon(pixels_of(kShape), 6, 6, 6), 6), kShapeOutlined);
}

TEST(PictureIcon, AtAMultipleEachPixelOfTheOutlinedPictureIsASolidBlock) {
  const std::vector<std::uint32_t> outlined = pixels_of(kShapeOutlined);
  for (const int factor : {2, 3, 8}) {
    const int size = 6 * factor;
    const std::vector<std::uint32_t> icon = outlined_icon(pixels_of(kShape), 6, 6, size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        ASSERT_EQ(icon[static_cast<std::size_t>(y * size + x)],
                  outlined[static_cast<std::size_t>((y / factor) * 6 + x / factor)])
            << factor << ": " << x << "," << y;
      }
    }
  }
}

TEST(PictureIcon, OtherSizesKeepWhatCoversHalfOrMoreAndOutlineIt) {
  struct Case {
    std::vector<std::string> picture;
    int size;
    std::vector<std::string> icon;
  };
  const std::vector<Case> cases = {
      // Halved: a pixel is opaque where two or more of its four are, in the colour met first
      // among those that cover most; the one-pixel gap goes, and the top row's white pixel,
      // on the icon's edge, is outline.
      {{"........",
        ".##.##..",
        ".##.##..",
        "..rr.#..",
        "..rr....",
        "........",
        "........",
        "........"},
       4,
       {"oooo",
        "o##o",
        "oroo",
        "ooo."}},
      // Half as big again (6 from 4): each result pixel covers 2/3 of a picture pixel, and one
      // in three straddles two; the outline stays one pixel wide.
      {{"....",
        ".#r.",
        ".rr.",
        "...."},
       6,
       {".oooo.",
        "oo#roo",
        "o##rro",
        "orrrro",
        "oorroo",
        ".oooo."}},
      // A picture with no margin for the outline: it closes on the picture's own edge pixels.
      {{"##",
        "##"},
       4,
       {"oooo",
        "o##o",
        "o##o",
        "oooo"}},
  };
  for (const Case& test_case : cases) {
    const int width = static_cast<int>(test_case.picture[0].size());
    EXPECT_EQ(rows_of(outlined_icon(pixels_of(test_case.picture), width,
                                    static_cast<int>(test_case.picture.size()), test_case.size),
                      test_case.size),
              test_case.icon)
        << test_case.size;
  }
}

TEST(PictureIcon, TheOutlineIsAboutOnePicturePixelWide) {
  const std::vector<std::pair<int, int>> widths = {{8, 1},  {16, 1}, {24, 1},  {32, 1},  {48, 1},
                                                   {63, 1}, {64, 2}, {96, 3}, {128, 4}, {256, 8}};
  for (const auto& [size, width] : widths) EXPECT_EQ(icon_outline_width(size, 32), width) << size;
}

}  // namespace
}  // namespace zarvel
