// The font finder on Windows: the font file the program carries beside itself.
#pragma once

#include <memory>

#include "platform/sdl/font_finder.h"

namespace zarvel {

std::unique_ptr<FontFinder> make_carried_font_finder();

}  // namespace zarvel
