// zarvel_make_icons: the desktop's icons of the program, made from the icon file of the white
// fist (the picture the window's own icon is made from) with a dark outline, so that the fist
// shows on light panels as well as on dark ones. Each size is redrawn from the 32 x 32 fist
// (outlined_icon: whole pixels, nothing blended, the outline about one fist pixel wide), and
// the scalable icon is that outlined fist at its own size, one SVG rectangle a run of pixels of
// one colour in a row, drawn with crisp edges. Writes OUT/hicolor/NxN/apps/NAME.png for each
// size and OUT/hicolor/scalable/apps/NAME.svg.
//
//   zarvel_make_icons <icon.ico> <name> <out-dir> <size>...
#include <png.h>

#include <charconv>
#include <cstdio>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/joined.h"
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

// The outlined icon as an SVG document: a path a colour, each run of that colour in a row a
// rectangle of it, so that the scalable icon is exactly the pixels of the one at its own size.
std::string svg_document(const std::vector<std::uint32_t>& argb, int size) {
  std::map<std::uint32_t, std::string> runs_of;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size;) {
      const std::uint32_t pixel = argb[static_cast<std::size_t>(y * size + x)];
      int end = x + 1;
      while (end < size && argb[static_cast<std::size_t>(y * size + end)] == pixel) ++end;
      if ((pixel >> 24) != 0) {
        const std::string run = std::to_string(end - x);
        runs_of[pixel & 0xFFFFFFu] +=
            zarvel::joined("M", std::to_string(x), " ", std::to_string(y), "h", run, "v1h-", run, "z");
      }
      x = end;
    }
  }
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << size
      << "\" height=\"" << size << "\" viewBox=\"0 0 " << size << " " << size
      << "\" shape-rendering=\"crispEdges\">\n";
  for (const auto& [colour, runs] : runs_of) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(colour));
    svg << "<path fill=\"" << hex << "\" d=\"" << runs << "\"/>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << text;
  stream.close();
  if (!stream) throw EOSError("cannot write " + path.string());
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
    if (picture.width != picture.height) {
      throw EOSError("the icon is " + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height) + ", not square");
    }
    const std::vector<std::uint32_t> icon = zarvel::icon_from_picture(picture);
    const fs::path themes = fs::path(argv[3]) / "hicolor";
    const std::string file_name = argv[2];
    for (int i = 4; i < argc; ++i) {
      const int size = parse_size(argv[i]);
      if (size > 4096) throw EOSError(std::to_string(size) + " is larger than an icon needs");
      const std::string square = std::to_string(size) + "x" + std::to_string(size);
      const fs::path folder = themes / square / "apps";
      fs::create_directories(folder);
      write_png(folder / (file_name + ".png"),
                zarvel::outlined_icon(icon, picture.width, picture.height, size), size, size);
    }
    const fs::path scalable = themes / "scalable" / "apps";
    fs::create_directories(scalable);
    write_text(scalable / (file_name + ".svg"),
               svg_document(zarvel::outlined_icon(icon, picture.width, picture.height,
                                                  picture.width),
                            picture.width));
  } catch (const std::exception& error) {
    std::cerr << "zarvel_make_icons: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
