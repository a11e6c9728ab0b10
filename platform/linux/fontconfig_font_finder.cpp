// The desktop's font finder: fontconfig's best match for the family, in its regular upright style.
#include <fontconfig/fontconfig.h>

#include <future>
#include <system_error>

#include "platform/linux/fontconfig_font_finder.h"

namespace zarvel {
namespace {

// fontconfig's configuration, loading from prepare() on and taken by the first
// look-up (each later one loads its own: there is only the caption's, once). One never taken is
// freed at exit.
struct PreloadedConfig {
  std::future<FcConfig*> loading;
  ~PreloadedConfig() {
    if (!loading.valid()) return;
    if (FcConfig* config = loading.get()) FcConfigDestroy(config);
  }
};

PreloadedConfig& preloaded_config() {
  static PreloadedConfig config;
  return config;
}

class FontconfigFontFinder final : public FontFinder {
 public:
  void prepare() override;
  std::string file_for(std::string_view face) override;
};

void FontconfigFontFinder::prepare() {
  try {
    preloaded_config().loading =
        std::async(std::launch::async, [] { return FcInitLoadConfigAndFonts(); });
  } catch (const std::system_error&) {
    // No thread to be had: the look-up loads the configuration itself.
  }
}

std::string FontconfigFontFinder::file_for(std::string_view face) {
  std::string file;
  std::future<FcConfig*>& preloaded = preloaded_config().loading;
  FcConfig* config = preloaded.valid() ? preloaded.get() : FcInitLoadConfigAndFonts();
  if (config == nullptr) return file;
  FcPattern* pattern = FcPatternCreate();
  const std::string family(face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

}  // namespace

std::unique_ptr<FontFinder> make_fontconfig_font_finder() {
  return std::make_unique<FontconfigFontFinder>();
}

}  // namespace zarvel
