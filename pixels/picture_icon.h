// A picture as an icon: what the window's icon and the desktop's icons are made from.
#pragma once

#include <cstdint>
#include <vector>

#include "pixels/picture.h"

namespace zarvel {

// The picture as 0xAARRGGBB words, top row first: its coloured pixels opaque, its black ones
// (index 0, the colour key) transparent.
std::vector<std::uint32_t> icon_from_picture(const Picture& picture);

// The outline the desktop's icons draw around the picture: dark enough to show on a white panel,
// and not black, so that it stays apart from the transparent pixels even where alpha is ignored.
inline constexpr std::uint32_t kIconOutlineColour = 0xFF202020;

// How wide the outline is at `size` pixels for a picture `picture_size` pixels wide: one of the
// picture's own pixels, in whole pixels, rounded down (a wider one fills the shape's gaps at
// 1.5 times the size), and never less than one.
int icon_outline_width(int size, int picture_size);

// The icon redrawn at `size` x `size` with a kIconOutlineColour outline around its opaque part,
// so that it shows on light and dark backgrounds alike; the result has no partly transparent or
// blended pixel, so its edges stay crisp at every size. The picture is resampled by area: a pixel
// of the result is opaque where at least half of what it covers is, in the colour of the opaque
// picture pixel it overlaps most. Then every other pixel within icon_outline_width() pixels of an
// opaque one (in any of the eight directions) becomes the outline, the gaps inside the shape
// included; where the shape reaches the icon's edge, its pixels there become the outline. At a
// multiple of the picture's size this is the picture outlined one pixel wide,
// each of its pixels made a solid block.
std::vector<std::uint32_t> outlined_icon(const std::vector<std::uint32_t>& argb, int width,
                                         int height, int size);

}  // namespace zarvel
