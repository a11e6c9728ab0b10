// The slow, obviously correct forms of the surface's per-frame loops, one pixel at a time
// through set_pixel, pixel and displayed_color: the tests hold the fast loops to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/surface.h"

namespace zarvel {

void fill_reference(Surface& surface, std::uint32_t raw);

void convert_to_xrgb8888_reference(const Surface& source, std::byte* destination,
                                   int destination_pitch);

}  // namespace zarvel
