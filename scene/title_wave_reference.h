// A plain, pixel-by-pixel version of the wave-and-fade draw, kept to check the fast one against
// and to measure it by. Never used by the program itself.
#pragma once

#include "display/direct_draw_surface.h"
#include "display/picture_collection_item.h"

namespace zarvel {

// The same arguments, checks, locks and pixels as draw_wave_alpha, written for clarity: every
// surface pixel of every drawn row is visited and read and written through Surface::pixel and
// Surface::set_pixel, with the channels taken apart by the format's traits.
void draw_wave_alpha_reference(const TPictureCollectionItem& item, TDirectDrawSurface& destination,
                               int x, int y, int width, int height, int pattern, int amplitude,
                               int wave_length, int phase, int alpha);

}  // namespace zarvel
