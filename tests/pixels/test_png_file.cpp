// The screenshot file: every pixel format saved exactly as shown, read back through libpng; the
// file made at once; failures named with their reason; nothing half-made left behind.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "pixels/png_file.h"
#include "pixels/surface.h"
#include "tests/support/pixel_format_names.h"
#include "tests/support/test_files.h"

namespace zarvel {
namespace {

using testing_support::failure_of;
using testing_support::temporary_file;

// The file as 8-bit RGB, read by libpng's own reader.
std::vector<Rgb> read_rgb(const std::filesystem::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
    return {};
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<Rgb> pixels;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return pixels;
}

class PngEveryFormat : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(PngEveryFormat, SavesEveryPixelAsShown) {
  // An odd width, so that the surface's rows are padded; values that reach every field's
  // ends, so that the bit replication of 5- and 6-bit fields shows.
  const PixelFormat format = GetParam();
  Surface surface(7, 5, format);
  for (std::size_t i = 0; i < 256; ++i) {
    surface.palette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                            static_cast<std::uint8_t>(255 - i)};
  }
  const auto mask =
      static_cast<std::uint32_t>((std::uint64_t{1} << traits(format).bits_per_pixel) - 1);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      surface.set_pixel(x, y,
                        (static_cast<std::uint32_t>(x * 0x9E3779B9u + y * 0x7F4A7C15u) ^
                         (y == 0 ? 0xFFFFFFFFu : 0)) &
                            mask);
    }
  }
  // Shown at a scale, each pixel is a block of that size.
  for (const int scale : {1, 3}) {
    const auto path = temporary_file("every.png");
    PngFile file(path.string());
    file.write(surface, scale);
    int width = 0;
    int height = 0;
    const std::vector<Rgb> pixels = read_rgb(path, width, height);
    ASSERT_EQ(width, 7 * scale);
    ASSERT_EQ(height, 5 * scale);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * width + x)],
                  displayed_color(format, surface.palette(), surface.pixel(x / scale, y / scale)))
            << traits(format).name << " at " << x << "," << y << " scale " << scale;
      }
    }
    std::filesystem::remove(path);
  }
}

INSTANTIATE_TEST_SUITE_P(PngFile, PngEveryFormat, ::testing::ValuesIn(kAllPixelFormats),
                         format_test_name);

TEST(PngFile, AFileThatCannotBeMadeFailsAtOnceWithTheReason) {
  const auto folder = temporary_file("folder");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(
      failure_of([&] { PngFile file((folder / "missing" / "x.png").string()); }),
      "Cannot write " + (folder / "missing" / "x.png").string() + ": No such file or directory");
  EXPECT_EQ(failure_of([&] { PngFile file(folder.string()); }),
            "Cannot write " + folder.string() + ": Is a directory");
  std::filesystem::remove_all(folder);
}

// Through a link to the device, so that a removal that is not meant for devices would take the
// link away, never the device itself.
TEST(PngFile, AFullDeviceFailsWithTheReasonAndIsLeftAlone) {
  ASSERT_TRUE(std::filesystem::is_character_file("/dev/full"));
  const auto link = temporary_file("full.png");
  std::filesystem::create_symlink("/dev/full", link);
  Surface surface(64, 64, PixelFormat::Xrgb8888);
  surface.fill(0x123456);
  PngFile file(link.string());
  EXPECT_EQ(failure_of([&] { file.write(surface); }),
            "Cannot write " + link.string() + ": No space left on device");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::filesystem::remove(link);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// Whether a picture that the file system cannot take whole (the process may write only 100
// bytes a file) leaves the old file as it was and nothing beside it, with the reason named;
// run in a child process, which alone has that limit.
bool half_written_file_is_removed(const std::filesystem::path& folder) {
  const auto path = folder / "half.png";
  std::ofstream(path) << "old";
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, 100};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  Surface surface(256, 256, PixelFormat::Xrgb8888);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      surface.set_pixel(x, y,
                        static_cast<std::uint32_t>(x) * 0x9E3779B9u ^
                            static_cast<std::uint32_t>(y) * 0x85EBCA6Bu);
    }
  }
  PngFile file(path.string());
  const std::string failure = failure_of([&] { file.write(surface); });
  std::string old;
  std::ifstream(path) >> old;
  const auto entries = std::distance(std::filesystem::directory_iterator(folder),
                                     std::filesystem::directory_iterator());
  return old == "old" && entries == 1 &&
         failure == "Cannot write " + path.string() + ": File too large";
}

TEST(PngFileDeathTest, AHalfWrittenFileIsRemoved) {
  const auto folder = temporary_file("folder");
  std::filesystem::create_directory(folder);
  EXPECT_EXIT(std::exit(half_written_file_is_removed(folder) ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
  std::filesystem::remove_all(folder);
}

TEST(PngFile, NothingTakesTheNameUntilThePictureIsWhole) {
  const auto discarded = temporary_file("discarded.png");
  const auto dropped = temporary_file("dropped.png");
  {
    PngFile file(discarded.string());
    EXPECT_FALSE(std::filesystem::exists(discarded));
    file.discard();
    EXPECT_FALSE(std::filesystem::exists(discarded));
    PngFile other(dropped.string());
  }
  EXPECT_FALSE(std::filesystem::exists(dropped));
}

TEST(PngFile, AFileWrittenWholeStays) {
  const auto path = temporary_file("kept.png");
  {
    PngFile file(path.string());
    file.write(Surface(3, 2, PixelFormat::Rgb565));
  }
  int width = 0;
  int height = 0;
  EXPECT_EQ(read_rgb(path, width, height).size(), 6u);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zarvel
