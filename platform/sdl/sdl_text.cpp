// Text through fontconfig (which face) and SDL_ttf (which pixels), rendered without
// anti-aliasing so every ink pixel is the font colour exactly, and cached per line.
// fontconfig's configuration takes milliseconds to load (it parses its files and caches): it
// is loaded on a thread of its own from the renderer's making on, beside the window's, so
// that the first frame, which asks for the caption's face, does not wait for it.
#include "platform/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>
#include <system_error>

#include "base/errors.h"

namespace zarvel {
namespace {

// The file fontconfig matches for a family name, or empty when it has none.
std::string match_font_file(FcConfig* config, std::string_view face) {
  std::string file;
  if (config == nullptr) return file;
  FcPattern* pattern = FcPatternCreate();
  const std::string family(face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

struct SdlTextRenderer::State {
  // fontconfig's configuration: loading until first needed, then held here (null when it
  // could not be loaded).
  std::future<FcConfig*> config_loading;
  FcConfig* config = nullptr;
  bool config_asked = false;
  std::string face;
  std::string font_file;
  int pixel_height = 0;
  TTF_Font* font = nullptr;
  std::string text;
  TextMask mask;
  bool rendered = false;

  void close_font() {
    if (font != nullptr) TTF_CloseFont(font);
    font = nullptr;
  }

  void start_loading_config() {
    try {
      config_loading = std::async(std::launch::async, [] { return FcInitLoadConfigAndFonts(); });
    } catch (const std::system_error&) {
      // No thread to be had: loaded when first needed instead.
    }
  }

  FcConfig* font_config() {
    if (config_loading.valid()) {
      config = config_loading.get();
    } else if (!config_asked) {
      config = FcInitLoadConfigAndFonts();
    }
    config_asked = true;
    return config;
  }
};

SdlTextRenderer::SdlTextRenderer() : state_(std::make_unique<State>()) {
  if (TTF_Init() != 0) throw EOSError(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
  state_->start_loading_config();
}

SdlTextRenderer::~SdlTextRenderer() {
  state_->close_font();
  if (state_->config_loading.valid()) state_->config = state_->config_loading.get();
  if (state_->config != nullptr) FcConfigDestroy(state_->config);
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
    s.font_file = match_font_file(s.font_config(), face);
    if (!s.font_file.empty()) s.font = TTF_OpenFont(s.font_file.c_str(), height);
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
