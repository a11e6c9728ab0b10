// The desktop's icons as the icon tool makes them from the stored white fist, read back with
// libpng: every size the icon theme is given, opaque or transparent and nothing between, a dark
// outline on every edge of the fist so that it shows on a white panel, the fist itself light so
// that it shows on a black one, and the larger sizes exact blocks of the 32 x 32 one.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<int> kSizes = {16, 24, 32, 48, 64, 128, 256};

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<png_byte> bytes;
  const png_byte* at(int x, int y) const {
    return &bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)) *
                  4];
  }
  bool opaque(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && at(x, y)[3] != 0;
  }
  // Rec. 601 luma, 0 to 255.
  int luma(int x, int y) const {
    const png_byte* p = at(x, y);
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
  }
};

Rgba read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGBA;
  Rgba rgba;
  rgba.width = static_cast<int>(image.width);
  rgba.height = static_cast<int>(image.height);
  rgba.bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.bytes.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  return rgba;
}

class MadeIcons : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "zarvel-icons-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = new fs::path(pattern);
    std::string command = std::string(ZARVEL_MAKE_ICONS) + " " + ZARVEL_SOURCE_DIR +
                          "/media/pesnica2.ico zarvel " + folder_->string();
    for (const int size : kSizes) command.append(" ").append(std::to_string(size));
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  }
  static void TearDownTestSuite() {
    if (folder_ != nullptr) fs::remove_all(*folder_);
    delete folder_;
    folder_ = nullptr;
  }
  static Rgba icon(int size) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    return read_png(*folder_ / "hicolor" / square / "apps" / "zarvel.png");
  }
  static fs::path* folder_;
};

fs::path* MadeIcons::folder_ = nullptr;

TEST_F(MadeIcons, EverySizeIsThereAndEveryPixelOpaqueOrTransparent) {
  for (const int size : kSizes) {
    const Rgba image = icon(size);
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    for (std::size_t i = 3; i < image.bytes.size(); i += 4) {
      ASSERT_TRUE(image.bytes[i] == 0 || image.bytes[i] == 255) << size << ": byte " << i;
    }
  }
}

TEST_F(MadeIcons, TheFistIsLightInsideADarkOutlineOnBothWhiteAndBlack) {
  for (const int size : kSizes) {
    const Rgba image = icon(size);
    ASSERT_EQ(image.width, size);
    int light = 0;
    int dark = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (!image.opaque(x, y)) continue;
        const int luma = image.luma(x, y);
        // On a white panel: every opaque pixel at the shape's edge (beside a transparent one,
        // or at the icon's border) is dark.
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) edge = edge || !image.opaque(x + dx, y + dy);
        }
        if (edge) {
          ASSERT_LT(luma, 64) << size << ": " << x << "," << y;
        }
        // Every pixel is either the dark outline or the light fist, nothing half-way.
        ASSERT_TRUE(luma < 64 || luma > 192) << size << ": " << x << "," << y << " " << luma;
        ++(luma > 192 ? light : dark);
      }
    }
    // On a black one, the light fist is most of the icon's ink (about 318 of 1,024 pixels at 32).
    const double share = static_cast<double>(light) / (size * size);
    EXPECT_GT(share, 0.2) << size;
    EXPECT_LT(share, 0.4) << size;
    EXPECT_GT(dark, 0) << size;
    EXPECT_GT(light, dark) << size;
  }
  const Rgba own_size = icon(32);
  int light = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) light += own_size.opaque(x, y) && own_size.luma(x, y) > 192;
  }
  EXPECT_EQ(light, 318);  // every pixel of the fist, and nothing else
}

TEST_F(MadeIcons, MultiplesOfTheFistsSizeAreBlocksOfItsPixels) {
  const Rgba own_size = icon(32);
  ASSERT_EQ(own_size.width, 32);
  for (const int size : {64, 128, 256}) {
    const Rgba image = icon(size);
    ASSERT_EQ(image.width, size);
    const int factor = size / 32;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        for (int channel = 0; channel < 4; ++channel) {
          ASSERT_EQ(image.at(x, y)[channel], own_size.at(x / factor, y / factor)[channel])
              << size << ": " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(MadeIcons, TheScalableIconIsThereWithTheFistsViewBox) {
  std::ifstream file(*folder_ / "hicolor" / "scalable" / "apps" / "zarvel.svg");
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("viewBox=\"0 0 32 32\""), std::string::npos);
  EXPECT_NE(text.str().find("shape-rendering=\"crispEdges\""), std::string::npos);
}

}  // namespace
