// The font finder on Windows. Windows has no fontconfig, and its own fonts are not the ones
// the Linux desktop draws the caption with: the program carries the file that fontconfig gives
// there for the window's font (DejaVu Sans), in a folder beside itself, fonts\, found from
// SDL's base path (the program's own folder, wherever it was installed or unpacked). It draws
// every face, as fontconfig would with only that file installed. Without it, the text
// renderer's one line names the file it could not open, and the toy runs on without its caption.
#include "platform/windows/carried_font_finder.h"

#include <SDL.h>

#include <string>

namespace zarvel {
namespace {

// The file's name, as the packaging carries it (packaging/windows).
constexpr const char* kCarriedFont = "DejaVuSans.ttf";

class CarriedFontFinder final : public FontFinder {
 public:
  std::string file_for(std::string_view) override {
    char* base = SDL_GetBasePath();  // UTF-8, ending in a backslash
    if (base == nullptr) return {};
    std::string file = std::string(base) + "fonts\\" + kCarriedFont;
    SDL_free(base);
    return file;
  }
};

}  // namespace

std::unique_ptr<FontFinder> make_carried_font_finder() {
  return std::make_unique<CarriedFontFinder>();
}

}  // namespace zarvel
