// The main window's stored definition as the program carries it: the text of app/unit1.dfm
// with every media file's stored record in place of its placeholder, embedded at build time
// by tools/embed_form, so that no file is read at run time.
#pragma once

#include <string_view>

namespace zarvel {

// The whole definition text, over the generated source's array of bytes; it lives as long as
// the program.
std::string_view form1_definition();

}  // namespace zarvel
