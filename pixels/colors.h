// Named colours as the stored definition writes them (clBlack, clWhite ...).
#pragma once

#include <optional>
#include <string_view>

#include "pixels/pixel_format.h"

namespace zarvel {

inline constexpr Rgb clBlack{0, 0, 0};
inline constexpr Rgb clWhite{255, 255, 255};
// The button-face colour the drawing area shows while no surface is set up.
inline constexpr Rgb clBtnFace{240, 240, 240};

std::optional<Rgb> named_color(std::string_view name);

}  // namespace zarvel
