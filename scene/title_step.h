// The title's part of the frame step: the wave-and-fade draw of the title in the middle of the
// back surface with the phase and alpha of this frame, then the phase counted on.
#pragma once

#include <cstdint>

#include "display/direct_draw_surface.h"
#include "display/picture_collection_item.h"

namespace zarvel {

// The title's arguments that never change: its size on the surface, the pattern and the ripple.
inline constexpr int kTitleWidth = 198;
inline constexpr int kTitleHeight = 53;
inline constexpr int kTitlePattern = 0;
inline constexpr int kTitleAmplitude = 7;
inline constexpr int kTitleWaveLength = 75;

// What one frame used for the title, for the frame trace.
struct TitleFrame {
  int phase;       // TitlePhase before the count-down, 0 to 255
  int wave_phase;  // 2 * phase, the wave index of the title's first row
  int alpha;       // the title's weight, 17 to 237
};

// Draws `title` (image 0) centred on `back`, halving toward zero from the back surface's size as
// it is now, with the ripple at 2 * TitlePhase and the fade of TitlePhase; then counts
// TitlePhase down by one, 255 following 0. The count goes on in a frame whose surfaces cannot
// be locked, which simply shows no title. Called by the frame step once per drawn frame.
TitleFrame draw_title(const TPictureCollectionItem& title, TDirectDrawSurface& back,
                      std::uint8_t& TitlePhase);

}  // namespace zarvel
