// The pixel format names of SDL against the program's.
#include "platform/sdl/sdl_pixel_formats.h"

#include <SDL.h>

namespace zarvel {

std::uint32_t sdl_pixel_format(PixelFormat format) {
  switch (format) {
    case PixelFormat::Indexed8:
      return SDL_PIXELFORMAT_UNKNOWN;
    case PixelFormat::Rgb555:
      return SDL_PIXELFORMAT_RGB555;
    case PixelFormat::Rgb565:
      return SDL_PIXELFORMAT_RGB565;
    case PixelFormat::Rgb888:
      // SDL names 24-bit formats by byte order in memory but packed ones from the high bits down,
      // so 0xRRGGBB stored little-endian, blue byte first, is BGR24.
      return SDL_PIXELFORMAT_BGR24;
    case PixelFormat::Xrgb8888:
      return SDL_PIXELFORMAT_RGB888;
  }
  return SDL_PIXELFORMAT_UNKNOWN;
}

// Keeps the depth and drops the channel order, so it does not invert sdl_pixel_format(): Indexed8
// becomes SDL_PIXELFORMAT_UNKNOWN there, which comes back here as Xrgb8888.
PixelFormat pixel_format_of_screen(std::uint32_t sdl_format) {
  switch (sdl_format) {
    case SDL_PIXELFORMAT_INDEX8:
      return PixelFormat::Indexed8;
    case SDL_PIXELFORMAT_RGB555:
    case SDL_PIXELFORMAT_BGR555:
      return PixelFormat::Rgb555;
    case SDL_PIXELFORMAT_RGB565:
    case SDL_PIXELFORMAT_BGR565:
      return PixelFormat::Rgb565;
    case SDL_PIXELFORMAT_RGB24:
    case SDL_PIXELFORMAT_BGR24:
      return PixelFormat::Rgb888;
    default:
      return PixelFormat::Xrgb8888;
  }
}

}  // namespace zarvel
