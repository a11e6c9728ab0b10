// The program's pixel formats in SDL's names and back. SDL's types appear here only as plain
// numbers, so that any file of the SDL layer can include it.
#pragma once

#include <cstdint>

#include "pixels/pixel_format.h"

namespace zarvel {

// SDL's format with the same bytes in memory (24-bit pixels, 0xRRGGBB little-endian, are SDL's
// BGR24); SDL_PIXELFORMAT_UNKNOWN (0) for 8-bit indexed pixels, whose meaning is a palette.
std::uint32_t sdl_pixel_format(PixelFormat format);

// The program's format for a screen or window surface in SDL's format (32-bit for any other).
PixelFormat pixel_format_of_screen(std::uint32_t sdl_format);

}  // namespace zarvel
