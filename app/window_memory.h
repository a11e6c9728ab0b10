// The window's scale and fullscreen as a user last left them with its keys, kept for the next
// start in a small text file of the user's settings folder:
//
//     # zarvel's window, as its keys last left it.
//     scale=2
//     fullscreen=false
//
// The file is a nicety: a missing one is the normal first start, and one that cannot be read
// or is malformed is ignored after one line on standard error; neither ever stops the toy.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/text_output.h"
#include "platform/window_settings.h"

namespace zarvel {

// The file's name in the settings folder.
inline constexpr std::string_view kWindowMemoryFileName = "window.conf";
// The most bytes the file may have: ours is under 60; anything much larger is not ours, and is
// never read whole.
inline constexpr std::size_t kLargestWindowMemoryFile = 512;

// A file's text that is not a window memory; the message names the line and what is wrong.
class WindowMemoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text's choice. Lines are key=value (blanks around either allowed, "\r\n" too), blank or
// a comment (#). `scale` is a whole number from 1 to kLargestScale, `fullscreen` true or false;
// each at most once, and a key left out keeps its default (scale 1, windowed). Keys of other
// names are skipped, so that a later version may add some. Raises WindowMemoryError.
WindowChoice parse_window_memory(std::string_view text);

// The file's text for this choice; parse_window_memory gives the choice back.
std::string window_memory_text(WindowChoice choice);

// The choice the file holds. Nothing, silently, when there is no such file; nothing after one
// line on `errors` ("zarvel: ...") when it is not a regular file, cannot be read, is longer than
// kLargestWindowMemoryFile or is malformed. Never blocks (a FIFO is refused unopened for
// reading) and never reads more than the limit.
std::optional<WindowChoice> read_window_memory(const std::filesystem::path& file,
                                               TextOutput& errors);

// Replaces the file, whole or not at all: written to a new file beside it, then renamed over
// it. Makes the file's folder and that folder's parent (the user's configuration folder) when
// missing, each private to the user, and nothing above them. Raises EOSError naming the file
// and the reason; an existing file is then left as it was.
void write_window_memory(const std::filesystem::path& file, WindowChoice choice);

}  // namespace zarvel
