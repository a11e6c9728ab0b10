// libFuzzer target for the definition reader: any bytes must either read or raise EReadError,
// never crash, hang or touch memory outside the text; templates are read the same way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "definition/form_definition_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    zarvel::read_form_definition(text);
  } catch (const zarvel::EReadError&) {
    // Rejecting malformed text is the reader's job; only other failures are faults.
  }
  try {
    const zarvel::FormTemplate form = zarvel::read_form_template(text);
    // Every placeholder found must lie inside the text, as the embedding step relies on.
    for (const zarvel::FormPlaceholder& placeholder : form.placeholders) {
      if (placeholder.offset + placeholder.length > size || placeholder.length < 3 ||
          text[placeholder.offset] != '{' ||
          text[placeholder.offset + placeholder.length - 1] != '}') {
        __builtin_trap();
      }
    }
  } catch (const zarvel::EReadError&) {
  }
  return 0;
}
