// The caption line drawn at build time (platform/linux/tools/bake_caption.cpp, with the
// desktop's text renderer and the window's font), one mask for each character height the
// canvas asks for; what the browser's text renderer serves.
#pragma once

#include <span>
#include <string_view>

namespace zarvel {

struct BakedTextMask {
  int pixel_height;
  int width;
  int height;
  const unsigned char* ink;  // width * height flags, row by row, 1 where a glyph covers the pixel
};

// The line baked, and its masks by ascending pixel height.
std::string_view baked_caption_text();
std::span<const BakedTextMask> baked_caption_masks();

}  // namespace zarvel
