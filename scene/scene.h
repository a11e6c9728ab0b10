// The scene: its state, the set-up that places the fists, and the drawn part of the frame step
// (clear, move and bounce, fists, title, caption line, present).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/random_generator.h"
#include "display/dx_draw.h"
#include "display/dx_image_list.h"
#include "scene/fist_slot.h"
#include "scene/title_step.h"

namespace zarvel {

inline constexpr std::string_view kCaptionLine = "ZARVEL! ver 1.04 (press space or joy1)";
// What every pixel of the back surface holds before anything is drawn: written unconverted.
inline constexpr std::uint32_t kBackgroundRawValue = 100;

// Where the last frame drew on the back surface, so that the next one clears only there and
// where it draws itself: the fists' places, the title's rectangle (with its ripple) and the
// caption's. Not valid before the first frame, nor after a frame whose blits the surface refused.
struct DrawnPlaces {
  static constexpr int kCount = kFistSlotCount + 2;
  std::array<Rect, kCount> rects{};
  bool valid = false;
  std::uint64_t generation = 0;  // the back surface's contents generation they were drawn on
};

struct SceneState {
  FistSlots Fists{};
  std::uint8_t TitlePhase = 0;  // counts down once per drawn frame, 255 following 0
  DrawnPlaces drawn{};
};

// Set-up: the image list's colour table into both of the surface's tables, the palette
// updated, the generator seeded, then four draws a slot (X, Y, DX, DY) for slots 1 to 8, within
// the control's size (the back surface does not exist yet).
void set_up_scene(SceneState& scene, TDXImageList& images, TDXDraw& draw, RandomGenerator& random,
                  std::uint32_t seed);

// One move of every slot on a W x H surface: step, then the four bounce tests, each drawing a
// new speed magnitude of 1 to 3 when it holds. Positions are never clamped.
void move_fists(FistSlots& fists, int width, int height, const TDXImageList& images,
                RandomGenerator& random);

// The frame step after its gate (the caller has seen the can-draw test true): clear to the raw
// value 100, move, draw slots 8 down to 1, the title, the caption line, then present. Returns
// what the title used, for the frame trace. The clear covers only the last frame's places and
// this one's (the whole surface when its pixels are not the last frame's), which leaves the
// same pixels as clearing everything; those places go into the surface's damage.
TitleFrame draw_scene_frame(SceneState& scene, TDXDraw& draw, const TDXImageList& images,
                            RandomGenerator& random);

}  // namespace zarvel
