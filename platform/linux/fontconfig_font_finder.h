// The Linux desktop's font finder: fontconfig's best match for the family.
#pragma once

#include <memory>

#include "platform/sdl/font_finder.h"

namespace zarvel {

std::unique_ptr<FontFinder> make_fontconfig_font_finder();

}  // namespace zarvel
