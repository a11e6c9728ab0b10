// The reference fill and conversion for display.
#include "pixels/surface_reference.h"

namespace zarvel {

// Loops over the width, not the pitch, so padding bytes at a row's end keep their old values; an
// empty surface is left untouched.
void fill_reference(Surface& surface, std::uint32_t raw) {
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) surface.set_pixel(x, y, raw);
  }
}

void convert_to_xrgb8888_reference(const Surface& source, std::byte* destination,
                                   int destination_pitch) {
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      const Rgb shown = displayed_color(source.format(), source.palette(), source.pixel(x, y));
      // The word goes out lowest byte first: red 0x12, green 0x34, blue 0x56 make 0x00123456,
      // stored as 56 34 12 00.
      store_pixel(
          destination + static_cast<std::ptrdiff_t>(y) * destination_pitch + x * 4, 4,
          (std::uint32_t{shown.red} << 16) | (std::uint32_t{shown.green} << 8) | shown.blue);
    }
  }
}

}  // namespace zarvel
