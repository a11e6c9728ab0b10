// The wave-and-fade draw of an image item: each row of one pattern shifted sideways by a sine
// that runs down the picture, and each visible pixel either copied or blended with what lies
// beneath it. The title floats over the scene with it.
#pragma once

#include "display/direct_draw_surface.h"
#include "display/picture_collection_item.h"

namespace zarvel {

// Draws pattern `pattern` of `item` onto `destination`, `width` x `height` pixels on the surface
// with its first row at surface row `y`. Row r is placed at `x` plus the nearest integer to
// `amplitude` * sin(2 pi k / 256), where k = (phase * 65536 + r * (256 * 65536 / wave_length))
// div 65536, mod 256. Pixels equal to the colour key (black) leave the surface alone; the
// others are copied unchanged on 8-bit indexed surfaces and for `alpha` 255 or more, and blended
// with weight `alpha` out of 255 otherwise.
//
// Draws nothing, silently, when the item is not ready, `pattern` is not one of its patterns,
// `alpha` is 0 or less, `width` or `height` is 0 or less, either surface is empty, the pattern's
// rectangle does not lie inside the item's drawable, or either surface cannot be locked. Every
// lock it takes is released before it returns. A drawable of another format than the surface
// raises PixelFormatMismatch (see pixel_format.h), before anything is locked.
//
// Called once per drawn frame by the frame step; it allocates nothing and uses floating point
// only once per row.
void draw_wave_alpha(const TPictureCollectionItem& item, TDirectDrawSurface& destination, int x,
                     int y, int width, int height, int pattern, int amplitude, int wave_length,
                     int phase, int alpha);

}  // namespace zarvel
