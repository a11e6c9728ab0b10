// libFuzzer target for the user-dirs.dirs reader: any text gives a pictures folder or none,
// never an exception or a crash, and in one pass. What is found is an absolute path without a
// NUL; a "$HOME" value stays under the home (with no home, such lines are passed over); and a
// valid line added at the end always wins, as the shell reads the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/xdg_pictures_folder.h"

namespace {

using std::filesystem::path;

void check_found(const std::optional<path>& found) {
  if (!found) return;
  const std::string& text = found->native();
  if (text.empty() || text.front() != '/') __builtin_trap();
  if (text.find('\0') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const path home = "/home/fuzz";

  const std::optional<path> with_home = zarvel::pictures_dir_in_user_dirs(text, home);
  const std::optional<path> without_home = zarvel::pictures_dir_in_user_dirs(text, std::nullopt);
  check_found(with_home);
  check_found(without_home);
  // Only a "$HOME" line tells the two apart, and what it names is under the home.
  if (with_home != without_home &&
      (!with_home || (!with_home->native().starts_with(home.native() + "/") && *with_home != home)))
    __builtin_trap();

  // Whatever came before (a last line without its end, a stray \r), a line of its own that
  // names a folder is the one found.
  const std::string last = text + "\nXDG_PICTURES_DIR=\"/last\"\n";
  if (zarvel::pictures_dir_in_user_dirs(last, home) != path("/last")) __builtin_trap();
  return 0;
}
