// Text through the font finder (which face) and SDL_ttf (which pixels), rendered without
// anti-aliasing so every ink pixel is the font colour exactly, and cached per line.
#include "platform/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "base/errors.h"
#include "base/program_name.h"

namespace zarvel {

struct SdlTextRenderer::State {
  std::unique_ptr<FontFinder> fonts;
  std::string face;
  std::string font_file;
  int pixel_height = 0;
  TTF_Font* font = nullptr;
  std::string text;
  TextMask mask;
  bool rendered = false;
  bool told_no_font = false;

  // The toy runs on without its caption line, and says so once, so that the missing line is
  // not taken for a fault of the drawing.
  void tell_no_font() {
    if (told_no_font) return;
    told_no_font = true;
    if (font_file.empty()) {
      std::cerr << kProgramName << ": No font was found for \"" << face
                << "\": the caption line is left out.\n";
    } else {
      std::cerr << kProgramName << ": Cannot use the font " << font_file << " (" << TTF_GetError()
                << "): the caption line is left out.\n";
    }
  }

  void close_font() {
    if (font != nullptr) TTF_CloseFont(font);
    font = nullptr;
  }
};

SdlTextRenderer::SdlTextRenderer(std::unique_ptr<FontFinder> fonts)
    : state_(std::make_unique<State>()) {
  state_->fonts = std::move(fonts);
  if (TTF_Init() != 0) throw EOSError(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
  state_->fonts->prepare();
}

SdlTextRenderer::~SdlTextRenderer() {
  state_->close_font();
  TTF_Quit();
}

const std::string& SdlTextRenderer::font_file() const { return state_->font_file; }

const TextMask& SdlTextRenderer::render(std::string_view face, int pixel_height,
                                        std::string_view text) {
  State& s = *state_;
  const int height = std::max(pixel_height, kSmallestLegiblePixelHeight);
  if (s.rendered && s.face == face && s.pixel_height == height && s.text == text) return s.mask;

  if (s.font == nullptr || s.face != face || s.pixel_height != height) {
    s.close_font();
    s.face = std::string(face);
    s.pixel_height = height;
    s.font_file = s.fonts->file_for(face);
    if (!s.font_file.empty()) s.font = TTF_OpenFont(s.font_file.c_str(), height);
    if (s.font == nullptr) s.tell_no_font();
  }
  s.text = std::string(text);
  s.rendered = true;
  s.mask = TextMask{};
  if (s.font == nullptr || text.empty()) return s.mask;  // no font: the line stays blank

  // Solid rendering gives an 8-bit surface: index 0 is the background, anything else ink.
  SDL_Surface* rendered =
      TTF_RenderUTF8_Solid(s.font, s.text.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) return s.mask;
  s.mask.width = rendered->w;
  s.mask.height = rendered->h;
  s.mask.ink.assign(static_cast<std::size_t>(rendered->w) * static_cast<std::size_t>(rendered->h),
                    0);
  SDL_LockSurface(rendered);
  for (int y = 0; y < rendered->h; ++y) {
    const auto* row = static_cast<const Uint8*>(rendered->pixels) + y * rendered->pitch;
    for (int x = 0; x < rendered->w; ++x) {
      s.mask.ink[static_cast<std::size_t>(y * rendered->w + x)] = row[x] != 0 ? 1 : 0;
    }
  }
  SDL_UnlockSurface(rendered);
  SDL_FreeSurface(rendered);
  return s.mask;
}

}  // namespace zarvel
