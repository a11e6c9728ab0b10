// The baked caption served as the desktop's renderer gives it: the asked height raised to the
// smallest legible one, the mask kept until other arguments come.
#include "platform/web/web_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/program_name.h"
#include "platform/sdl/sdl_text.h"
#include "platform/web/baked_caption.h"

namespace zarvel {
namespace {

class WebTextRenderer final : public TextRenderer {
 public:
  const TextMask& render(std::string_view face, int pixel_height, std::string_view text) override {
    const int height = std::max(pixel_height, kSmallestLegiblePixelHeight);
    if (rendered_ && height == height_ && text == text_) return mask_;
    rendered_ = true;
    height_ = height;
    text_ = std::string(text);
    mask_ = TextMask{};
    if (text.empty()) return mask_;
    const BakedTextMask* baked = nullptr;
    if (text == baked_caption_text()) {
      for (const BakedTextMask& candidate : baked_caption_masks()) {
        if (candidate.pixel_height == height) baked = &candidate;
      }
    }
    if (baked == nullptr) {
      tell_not_baked(face);
      return mask_;
    }
    mask_.width = baked->width;
    mask_.height = baked->height;
    mask_.ink.assign(baked->ink, baked->ink + static_cast<std::size_t>(baked->width) *
                                                  static_cast<std::size_t>(baked->height));
    return mask_;
  }

 private:
  // The toy runs on without that line, and says so once, so that the missing line is not
  // taken for a fault of the drawing.
  void tell_not_baked(std::string_view face) {
    if (told_) return;
    told_ = true;
    const std::string line = std::string(kProgramName) + ": The page has no font for \"" +
                             std::string(face) + "\" at " + std::to_string(height_) +
                             " pixels for that line: it is left out.\n";
    std::fputs(line.c_str(), stderr);
  }

  bool rendered_ = false;
  bool told_ = false;
  int height_ = 0;
  std::string text_;
  TextMask mask_;
};

}  // namespace

std::unique_ptr<TextRenderer> make_web_text_renderer() {
  return std::make_unique<WebTextRenderer>();
}

}  // namespace zarvel
