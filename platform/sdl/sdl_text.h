// The caption line's text renderer on SDL_ttf, with the face the target's font finder gives for
// the asked name (fontconfig's match on the Linux desktop). No SDL type appears here.
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/font_finder.h"
#include "platform/text_renderer.h"

namespace zarvel {

// The smallest character height at which the caption line stays legible; smaller asked
// heights are raised to it (4 points would be 5 pixels, which no face can show readably).
inline constexpr int kSmallestLegiblePixelHeight = 9;

class SdlTextRenderer final : public TextRenderer {
 public:
  // Raises EOSError when SDL_ttf cannot start; else has `fonts` prepare.
  explicit SdlTextRenderer(std::unique_ptr<FontFinder> fonts);
  ~SdlTextRenderer() override;
  SdlTextRenderer(const SdlTextRenderer&) = delete;
  SdlTextRenderer& operator=(const SdlTextRenderer&) = delete;

  const TextMask& render(std::string_view face, int pixel_height, std::string_view text) override;

  // The font file found for the last face asked (for the record and for tests).
  const std::string& font_file() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zarvel
