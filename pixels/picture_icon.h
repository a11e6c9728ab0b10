// A picture as an icon: what the window's icon and the desktop's icons are made from.
#pragma once

#include <cstdint>
#include <vector>

#include "pixels/picture.h"

namespace zarvel {

// The picture as 0xAARRGGBB words, top row first: its coloured pixels opaque, its black ones
// (index 0, the colour key) transparent.
std::vector<std::uint32_t> icon_from_picture(const Picture& picture);

// The icon scaled by a whole number, each pixel a `factor` x `factor` block (nearest
// neighbour), so that its edges stay as crisp as the original's.
std::vector<std::uint32_t> scaled_icon(const std::vector<std::uint32_t>& argb, int width,
                                       int height, int factor);

}  // namespace zarvel
