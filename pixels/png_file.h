// Screenshots: a surface saved as an 8-bit-a-channel RGB PNG, as it shows on screen.
#pragma once

#include <string>

#include "pixels/surface.h"

namespace zarvel {

// Raises EOSError naming the file when it cannot be written.
void write_png(const std::string& path, const Surface& surface);

}  // namespace zarvel
