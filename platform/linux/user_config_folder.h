// Where a user's settings for a program live between runs on a desktop that follows XDG's base
// directories: $XDG_CONFIG_HOME, or ~/.config when that is not set, with a folder of the
// program's own inside.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zarvel {

// The program's folder in the user's configuration folder: `xdg_config_home` when it is an
// absolute path (XDG says a relative one is invalid and to be ignored), else `home`/.config
// when `home` is absolute; nothing when neither is (there is then no place that is surely the
// user's, and a relative one would follow the working directory). Arguments are the
// environment's values, null when a variable is not set.
inline std::optional<std::filesystem::path> user_config_folder(const char* xdg_config_home,
                                                                const char* home,
                                                                std::string_view program) {
  const auto absolute = [](const char* value) {
    return value != nullptr && value[0] == '/';
  };
  if (absolute(xdg_config_home)) return std::filesystem::path(xdg_config_home) / program;
  if (absolute(home)) return std::filesystem::path(home) / ".config" / program;
  return std::nullopt;
}

}  // namespace zarvel
