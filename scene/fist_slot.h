// FistSlot: one moving fist, and which image each of the eight slots shows.
#pragma once

#include <array>
#include <cstdint>

namespace zarvel {

struct FistSlot {
  std::int32_t X = 0;   // left edge of the picture on the back surface
  std::int32_t Y = 0;   // top edge
  std::int32_t DX = 0;  // pixels per frame step: -3 .. -1 or 1 .. 3
  std::int32_t DY = 0;
  friend constexpr bool operator==(const FistSlot&, const FistSlot&) = default;
};

inline constexpr int kFistSlotCount = 8;

// Slots are numbered 1 to 8 and kept in Fists[0] to Fists[7]; slot i shows image i for i up to
// 4 and image i - 4 above, so slots k and k + 4 have the same colour.
constexpr int image_of_slot(int slot_number) { return (slot_number - 1) % 4 + 1; }

using FistSlots = std::array<FistSlot, kFistSlotCount>;

}  // namespace zarvel
