// The sixteen named colours and the system's button face.
#include "pixels/colors.h"

#include <array>
#include <utility>

namespace zarvel {

std::optional<Rgb> named_color(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Rgb>, 17> kNames = {{
      {"clBlack", {0, 0, 0}},       {"clMaroon", {128, 0, 0}},   {"clGreen", {0, 128, 0}},
      {"clOlive", {128, 128, 0}},   {"clNavy", {0, 0, 128}},     {"clPurple", {128, 0, 128}},
      {"clTeal", {0, 128, 128}},    {"clGray", {128, 128, 128}}, {"clSilver", {192, 192, 192}},
      {"clRed", {255, 0, 0}},       {"clLime", {0, 255, 0}},     {"clYellow", {255, 255, 0}},
      {"clBlue", {0, 0, 255}},      {"clFuchsia", {255, 0, 255}}, {"clAqua", {0, 255, 255}},
      {"clWhite", {255, 255, 255}}, {"clBtnFace", clBtnFace},
  }};
  for (const auto& [known, color] : kNames) {
    if (known == name) return color;
  }
  return std::nullopt;
}

}  // namespace zarvel
