// Named colours as the stored definition writes them (clBlack, clWhite ...), and colour values
// stored as integers (0x00BBGGRR).
#pragma once

#include <optional>
#include <string_view>

#include "platform/pixel_format.h"
#include "platform/stored_object.h"

namespace zarvel {

inline constexpr Rgb clBlack{0, 0, 0};
inline constexpr Rgb clWhite{255, 255, 255};
// The button-face colour the drawing area shows while no surface is set up.
inline constexpr Rgb clBtnFace{240, 240, 240};

std::optional<Rgb> named_color(std::string_view name);

// A colour property; the fallback when missing; EReadError when it is no colour.
Rgb color_property(const std::vector<StoredProperty>& properties, std::string_view name,
                   Rgb fallback);

}  // namespace zarvel
