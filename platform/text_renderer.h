// Turns a line of text into ink: who calls is the surface canvas, once per frame for the same
// line, so implementations cache what they render and give the same mask back without work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// One rendered line: `ink` holds width * height flags, row by row, 1 where a glyph covers the
// pixel. The top-left is the top-left of the first character cell.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;
};

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;
  // `pixel_height` is the character height the canvas asks for; the renderer may choose a
  // larger size where the asked one would not be legible. The reference stays valid until
  // the next call with other arguments.
  virtual const TextMask& render(std::string_view face, int pixel_height,
                                 std::string_view text) = 0;
};

}  // namespace zarvel
