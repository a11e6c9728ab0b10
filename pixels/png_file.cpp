// The PNG writer on libpng.
#include "pixels/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/errors.h"

namespace zarvel {

void write_png(const std::string& path, const Surface& surface) {
  // The whole picture as shown, then packed to three bytes a pixel.
  const int width = surface.width();
  const int height = surface.height();
  std::vector<std::byte> words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  convert_to_xrgb8888(surface, words.data(), width * 4);
  std::vector<png_byte> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height); i < n; ++i) {
    std::uint32_t word;
    std::memcpy(&word, words.data() + 4 * i, 4);
    rgb[3 * i] = static_cast<png_byte>(word >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(word >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(word);
  }

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw EOSError("Cannot write " + path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    throw EOSError("Cannot write " + path + ": out of memory");
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw EOSError("Cannot write " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) throw EOSError("Cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace zarvel
