// The font finder on Windows. Windows has no fontconfig, and its own fonts are not the ones
// the Linux desktop draws the caption with: the program carries the file that fontconfig gives
// there for the window's font (DejaVu Sans), in a folder beside itself, fonts\, found from
// SDL's base path (the program's own folder, wherever it was installed or unpacked). It draws
// every face, as fontconfig would with only that file installed. Without it, the text
// renderer's one line names the file it could not open, and the toy runs on without its caption.
#include <SDL.h>

#include <string>

#include "platform/sdl/font_finder.h"

namespace zarvel {

// The file's name, as the packaging carries it (packaging/windows).
constexpr const char* kCarriedFont = "DejaVuSans.ttf";

void prepare_font_finder() {}

std::string font_file_for(std::string_view) {
  char* base = SDL_GetBasePath();  // UTF-8, ending in a backslash
  if (base == nullptr) return {};
  std::string file = std::string(base) + "fonts\\" + kCarriedFont;
  SDL_free(base);
  return file;
}

}  // namespace zarvel
