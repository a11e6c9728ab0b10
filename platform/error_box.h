// The error box: a modal message with an error icon and an OK button. Who calls: the
// application's default handler and the start-up error, on the main thread.
#pragma once

#include <string_view>

namespace zarvel {

// Shows a modal error message and returns when the user has closed it.
class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  virtual void show(std::string_view caption, std::string_view text) = 0;
};

}  // namespace zarvel
