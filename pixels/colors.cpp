// Colours by name: the sixteen of the standard palette and the system's button face.
#include "pixels/colors.h"

namespace zarvel {

std::optional<Rgb> named_color(std::string_view name) {
  for (const NamedColor& known : kStandardColors) {
    if (known.name == name) return known.color;
  }
  if (name == "clBtnFace") return clBtnFace;
  return std::nullopt;
}

}  // namespace zarvel
