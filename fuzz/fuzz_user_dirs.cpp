// libFuzzer target for the user-dirs.dirs reader: any text gives a pictures folder or none,
// never an exception or a crash, and in one pass. The first byte chooses whether there is a
// home; the rest is the file's text. What is found is an absolute path without a NUL, and a
// valid line added at the end always wins (the shell reads the file that way).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/picture_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::optional<std::filesystem::path> home =
      (data[0] & 1) != 0 ? std::optional<std::filesystem::path>("/home/fuzz") : std::nullopt;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::optional<std::filesystem::path> found = zarvel::pictures_dir_in_user_dirs(text, home);
  if (found) {
    const std::string& path = found->native();
    if (path.empty() || path.front() != '/') __builtin_trap();
    if (path.find('\0') != std::string::npos) __builtin_trap();
    if (!home && path.starts_with("$HOME")) __builtin_trap();
  }

  // Whatever came before (a last line without its end, a stray \r), a line of its own that
  // names a folder is the one found.
  const std::string last = text + "\nXDG_PICTURES_DIR=\"/last\"\n";
  if (zarvel::pictures_dir_in_user_dirs(last, home) != std::filesystem::path("/last"))
    __builtin_trap();
  return 0;
}
