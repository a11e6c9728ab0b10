// The exception classes the platform raises. Each carries the class name that the start-up
// error box shows next to its message; the error box adds the full stop (see application.h).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zarvel {

// The base of every error the program reports: a message and the class it was raised as.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, std::string_view class_name = "Exception")
      : std::runtime_error(message), class_name_(class_name) {}
  std::string_view class_name() const { return class_name_; }

 private:
  std::string class_name_;
};

// A silent abort: ends what is running without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted", "EAbort") {}
};

// A class name as a template argument, so that each error class is one line.
template <std::size_t N>
struct ClassName {
  constexpr ClassName(const char (&text)[N]) {  // NOLINT: implicit on purpose
    for (std::size_t i = 0; i < N; ++i) value[i] = text[i];
  }
  char value[N];
};

template <ClassName Name>
class NamedException : public Exception {
 public:
  explicit NamedException(const std::string& message) : Exception(message, Name.value) {}
};

using EDXDrawError = NamedException<"EDXDrawError">;
using EDirectDrawError = NamedException<"EDirectDrawError">;
using EIntfCastError = NamedException<"EIntfCastError">;
using EDirectSoundError = NamedException<"EDirectSoundError">;
using EDXSoundError = NamedException<"EDXSoundError">;
using EReadError = NamedException<"EReadError">;
using EOSError = NamedException<"EOSError">;
using EListError = NamedException<"EListError">;

// "%s" replaced by the argument: the formats of the platform's messages.
inline std::string format_message(std::string_view format, std::string_view argument) {
  std::string text(format);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, argument);
  }
  return text;
}

}  // namespace zarvel
