// The browser's font finder. A page has no fontconfig and no font folders: it carries one font
// file, the one the build machine's fontconfig gives for the window's font, packed where this
// opens it (web/web_build.cmake packs it). It draws every face, as fontconfig would with only
// that file installed.
#include "platform/web/web_font_finder.h"

namespace zarvel {

namespace {

class WebFontFinder final : public FontFinder {
 public:
  std::string file_for(std::string_view) override { return "/fonts/window.ttf"; }
};

}  // namespace

std::unique_ptr<FontFinder> make_web_font_finder() { return std::make_unique<WebFontFinder>(); }

}  // namespace zarvel
