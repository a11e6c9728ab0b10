// libFuzzer target for the screenshot writer: a surface of any pixel format, size and colours,
// written at a scale, then read back through libpng, must hold exactly the colours shown, each
// pixel a block. Only a picture of no pixels may fail (PNG has no empty picture), and then with
// EOSError and no file left; anything else is a fault.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/errors.h"
#include "fuzz/writer_input.h"
#include "pixels/png_file.h"

namespace {

// The file's pixels as 8-bit RGB, with its size; empty when libpng cannot read it.
std::vector<zarvel::Rgb> read_back(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<zarvel::Rgb> pixels(static_cast<std::size_t>(image.width) * image.height);
  static_assert(sizeof(zarvel::Rgb) == 3);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::fuzzing::WriterInput input(data, size);
  const int scale = 1 + input.below(4);
  const zarvel::Surface surface = input.surface(48);
  const bool empty = surface.width() == 0 || surface.height() == 0;
  const std::string path = zarvel::fuzzing::temporary_path(".png");
  try {
    zarvel::PngFile(path).write(surface, scale);
  } catch (const zarvel::EOSError&) {
    if (!empty || std::filesystem::exists(path)) __builtin_trap();
    return 0;
  }
  if (empty) __builtin_trap();
  int width = 0;
  int height = 0;
  const std::vector<zarvel::Rgb> pixels = read_back(path, width, height);
  std::filesystem::remove(path);
  if (width != surface.width() * scale || height != surface.height() * scale) __builtin_trap();
  if (pixels != zarvel::fuzzing::shown_colors(surface, scale, width, height)) __builtin_trap();
  return 0;
}
