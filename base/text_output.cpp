// The numbers' forms and the standard outputs.
#include "base/text_output.h"

#include <charconv>
#include <cstdio>

namespace zarvel {
namespace {

class FileOutput final : public TextOutput {
 public:
  // The stream is borrowed: it must outlive this object, and nothing here closes it.
  explicit FileOutput(std::FILE* file) : file_(file) {}
  void write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

}  // namespace

TextOutput& write_integer(TextOutput& out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room and
  // its error code goes unread. It writes no terminator; the length comes from result.ptr.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return out << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

TextOutput& write_unsigned(TextOutput& out, unsigned long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return out << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

TextOutput& operator<<(TextOutput& out, double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  // A negative length means snprintf failed; an empty text is then written.
  return out << std::string_view(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

TextOutput& standard_output() {
  // Built on the first call, so other static initialisers can already write through it.
  static FileOutput output(stdout);
  return output;
}

TextOutput& standard_error() {
  static FileOutput output(stderr);
  return output;
}

}  // namespace zarvel
