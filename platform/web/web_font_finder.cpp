// The browser's font finder. A page has no fontconfig and no font folders: it carries one font
// file, the one the build machine's fontconfig gives for the window's font, packed where this
// opens it (web/web_build.cmake packs it). It draws every face, as fontconfig would with only
// that file installed.
#include "platform/sdl/font_finder.h"

namespace zarvel {

void prepare_font_finder() {}

std::string font_file_for(std::string_view) { return "/fonts/window.ttf"; }

}  // namespace zarvel
