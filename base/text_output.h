// Where the program's lines go (its error lines, the paths of saved pictures): a small output
// of text in place of the C++ library's streams, whose locales and formatting machinery are
// most of a browser page's weight otherwise. The standard outputs write through C stdio;
// tests keep what is written in a string.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace zarvel {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  // Writes the text whole; a line ended with '\n' is out (flushed) when this returns.
  virtual void write(std::string_view text) = 0;
};

inline TextOutput& operator<<(TextOutput& out, std::string_view text) {
  out.write(text);
  return out;
}
inline TextOutput& operator<<(TextOutput& out, const char* text) {
  out.write(text);
  return out;
}
inline TextOutput& operator<<(TextOutput& out, char c) {
  out.write(std::string_view(&c, 1));
  return out;
}
// Whole numbers in decimal; other numbers as printf's %g writes them (as a stream would).
TextOutput& write_integer(TextOutput& out, long long value);
TextOutput& write_unsigned(TextOutput& out, unsigned long long value);
TextOutput& operator<<(TextOutput& out, double value);
template <std::integral Integer>
requires(!std::same_as<Integer, char> && !std::same_as<Integer, bool>) TextOutput& operator<<(
    TextOutput& out, Integer value) {
  if constexpr (std::signed_integral<Integer>) {
    return write_integer(out, value);
  } else {
    return write_unsigned(out, value);
  }
}

// Standard output and standard error, through C stdio; each write is flushed.
TextOutput& standard_output();
TextOutput& standard_error();

// Keeps what is written, for whoever reads it after.
class StringOutput final : public TextOutput {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& str() const { return text_; }
  void str(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

// Takes every line and keeps none.
class NullOutput final : public TextOutput {
 public:
  void write(std::string_view) override {}
};

}  // namespace zarvel
