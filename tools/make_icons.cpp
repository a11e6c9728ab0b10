// zarvel_make_icons: the desktop's icons of the program, made from the icon file of the white
// fist (the picture the window's own icon is made from) and scaled crisply: each pixel becomes a
// block of whole pixels (nearest neighbour), so that the 32 x 32 fist keeps its hard edges at
// every size. Writes OUT/hicolor/NxN/apps/NAME.png for each size, which must be a multiple of
// the icon's own.
//
//   zarvel_make_icons <icon.ico> <name> <out-dir> <size>...
#include <png.h>

#include <charconv>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "media/picture_record.h"
#include "media/stored_records.h"
#include "pixels/picture_icon.h"

namespace {

namespace fs = std::filesystem;
using zarvel::EOSError;

std::vector<std::byte> read_file(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw EOSError("cannot open " + path.string());
  const std::string contents((std::istreambuf_iterator<char>(stream)),
                             std::istreambuf_iterator<char>());
  if (stream.bad()) throw EOSError("cannot read " + path.string());
  const auto* bytes = reinterpret_cast<const std::byte*>(contents.data());
  return {bytes, bytes + contents.size()};
}

// 0xAARRGGBB words as an RGBA PNG, through libpng's simplified writer.
void write_png(const fs::path& path, const std::vector<std::uint32_t>& argb, int width,
               int height) {
  std::vector<png_byte> rgba;
  rgba.reserve(argb.size() * 4);
  for (const std::uint32_t pixel : argb) {
    rgba.push_back(static_cast<png_byte>(pixel >> 16));
    rgba.push_back(static_cast<png_byte>(pixel >> 8));
    rgba.push_back(static_cast<png_byte>(pixel));
    rgba.push_back(static_cast<png_byte>(pixel >> 24));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
    throw EOSError("cannot write " + path.string() + ": " + image.message);
  }
}

int parse_size(std::string_view text) {
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc{} || end != text.data() + text.size() || size < 1) {
    throw EOSError("expected a size in pixels, not '" + std::string(text) + "'");
  }
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: zarvel_make_icons <icon.ico> <name> <out-dir> <size>...\n";
    return 2;
  }
  try {
    const zarvel::Picture picture =
        zarvel::read_picture_record(zarvel::picture_record_from_ico_file(read_file(argv[1])));
    const std::vector<std::uint32_t> icon = zarvel::icon_from_picture(picture);
    for (int i = 4; i < argc; ++i) {
      const int size = parse_size(argv[i]);
      if (picture.width != picture.height || size % picture.width != 0) {
        throw EOSError(std::to_string(size) + " is not a multiple of the icon's " +
                       std::to_string(picture.width) + " x " + std::to_string(picture.height));
      }
      const int factor = size / picture.width;
      const std::string square = std::to_string(size) + "x" + std::to_string(size);
      const fs::path folder = fs::path(argv[3]) / "hicolor" / square / "apps";
      fs::create_directories(folder);
      write_png(folder / (std::string(argv[2]) + ".png"),
                zarvel::scaled_icon(icon, picture.width, picture.height, factor), size, size);
    }
  } catch (const std::exception& error) {
    std::cerr << "zarvel_make_icons: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
