// The browser's font finder: the one font file the page carries, for every face.
#pragma once

#include <memory>

#include "platform/sdl/font_finder.h"

namespace zarvel {

std::unique_ptr<FontFinder> make_web_font_finder();

}  // namespace zarvel
