// Icons from pictures: black is transparent, every other colour opaque, and scaling makes each
// pixel a solid block (nothing blended at the edges).
#include <gtest/gtest.h>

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

TEST(PictureIcon, ScalingMakesEachPixelASolidBlock) {
  const std::vector<std::uint32_t> icon = {0xFF000001, 0x00000000, 0xFF000003,
                                           0x80000004, 0xFF000005, 0xFF000006};
  EXPECT_EQ(scaled_icon(icon, 3, 2, 1), icon);
  for (const int factor : {2, 8}) {
    const std::vector<std::uint32_t> scaled = scaled_icon(icon, 3, 2, factor);
    ASSERT_EQ(scaled.size(), icon.size() * static_cast<std::size_t>(factor * factor));
    for (int y = 0; y < 2 * factor; ++y) {
      for (int x = 0; x < 3 * factor; ++x) {
        EXPECT_EQ(scaled[static_cast<std::size_t>(y * 3 * factor + x)],
                  icon[static_cast<std::size_t>((y / factor) * 3 + x / factor)])
            << factor << ": " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zarvel
