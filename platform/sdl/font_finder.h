// Which font file draws a face: on the desktop the one fontconfig matches for the name, in the
// browser the one file the page carries (the same file, so the same ink).
#pragma once

#include <string>
#include <string_view>

namespace zarvel {

// The font file for a family name, or empty when there is none.
std::string font_file_for(std::string_view face);

}  // namespace zarvel
