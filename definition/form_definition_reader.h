// Reads the main window's stored definition: the text form of objects, their properties and
// their child objects that start-up turns into the window and its components.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "definition/stored_object.h"

namespace zarvel {

// How deeply objects and collections may nest, the outermost object counting as the first
// level. The real definition needs three; the limit keeps a hostile text from exhausting the
// stack of the reader, which descends one call per level.
inline constexpr int kMaximumFormNesting = 32;

// Reads a whole definition: exactly one object, followed by nothing but white space. Any
// malformed text raises EReadError with a message that starts with the line number
// ("Line 12: ...") and says what was wrong there. A media placeholder (`{@file}`) is
// malformed here: the definition that the program carries has its media filled in.
StoredObject read_form_definition(std::string_view text);

// One `{@file}` of a definition template: where it stands and which media file it names.
struct FormPlaceholder {
  std::size_t offset = 0;  // of the opening brace, in bytes from the start of the text
  std::size_t length = 0;  // from the opening brace through the closing one
  int line = 0;            // counted from 1
  std::string path;        // as written, relative to the source root
};

struct FormTemplate {
  StoredObject root;                          // each placeholder is read as an empty binary value
  std::vector<FormPlaceholder> placeholders;  // in the order of the text
};

// Reads a definition template, the form kept in the source tree, in which binary values may
// be placeholders for media files. Everything else is as strict as read_form_definition.
FormTemplate read_form_template(std::string_view text);

}  // namespace zarvel
