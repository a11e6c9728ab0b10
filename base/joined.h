// Text joined from pieces: each appended in order to one string, made once at their total size.
//
// This is also how messages and names are put together rather than with a literal in front of
// a std::string temporary ("'" + name + "'"): that operator+ inserts at the temporary's front,
// and with GCC 12 at -O3 (the Release build) the inlined insert, like assigning a literal to a
// string, draws a false -Wrestrict from inside libstdc++ (overlapping copies of
// 9223372036854775810 bytes) that stops a build with warnings as errors. Appending never takes
// that path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarvel {

template <typename... Pieces>
std::string joined(const Pieces&... pieces) {
  const std::string_view views[] = {std::string_view(pieces)...};
  std::size_t size = 0;
  for (const std::string_view view : views) size += view.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view view : views) text += view;
  return text;
}

}  // namespace zarvel
