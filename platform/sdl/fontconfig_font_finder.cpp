// The desktop's font finder: fontconfig's best match for the family, in its regular upright style.
#include <fontconfig/fontconfig.h>

#include "platform/sdl/font_finder.h"

namespace zarvel {

// Asks fontconfig for the font file nearest to a family name, regular and upright. Each call loads
// its own configuration and destroys it at the end; the result is empty when loading or matching
// fails.
std::string font_file_for(std::string_view face) {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return file;
  FcPattern* pattern = FcPatternCreate();
  const std::string family(face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions must precede the match: they add the configured aliases and defaults it
  // compares by.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      // Copied now, because the path belongs to the match destroyed below.
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

}  // namespace zarvel
