// The browser's text renderer: the caption line as baked at build time (baked_caption.h), so
// that the page carries no font and no font rasteriser. Any other line, or a height not baked,
// is left out, and said once, as a missing font is on the desktop.
#pragma once

#include <memory>

#include "platform/text_renderer.h"

namespace zarvel {

std::unique_ptr<TextRenderer> make_web_text_renderer();

}  // namespace zarvel
