// Named colours as the stored definition writes them (clBlack, clWhite ...): the sixteen of the
// standard palette, in one table that the colour names, the image list's fixed colours and the
// system palette are all made from, and the system's button face.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "pixels/pixel_format.h"

namespace zarvel {

struct NamedColor {
  std::string_view name;
  Rgb color;
};

// In the standard palette's order: entry i of a 16-colour picture's colour table.
inline constexpr std::array<NamedColor, 16> kStandardColors = {{
    {"clBlack", {0, 0, 0}},
    {"clMaroon", {128, 0, 0}},
    {"clGreen", {0, 128, 0}},
    {"clOlive", {128, 128, 0}},
    {"clNavy", {0, 0, 128}},
    {"clPurple", {128, 0, 128}},
    {"clTeal", {0, 128, 128}},
    {"clSilver", {192, 192, 192}},
    {"clGray", {128, 128, 128}},
    {"clRed", {255, 0, 0}},
    {"clLime", {0, 255, 0}},
    {"clYellow", {255, 255, 0}},
    {"clBlue", {0, 0, 255}},
    {"clFuchsia", {255, 0, 255}},
    {"clAqua", {0, 255, 255}},
    {"clWhite", {255, 255, 255}},
}};

inline constexpr Rgb clBlack = kStandardColors[0].color;
inline constexpr Rgb clWhite = kStandardColors[15].color;
// The button-face colour the drawing area shows while no surface is set up.
inline constexpr Rgb clBtnFace{240, 240, 240};

// The colour of a name: one of the sixteen, or clBtnFace.
std::optional<Rgb> named_color(std::string_view name);

}  // namespace zarvel
