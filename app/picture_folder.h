// PrintScreen or F12 in the window saves the frame as shown in the user's pictures folder, the
// way desktop programs do: the folder that XDG's user-dirs.dirs names for pictures, else
// ~/Pictures; the file named for the moment, zarvel-YYYYMMDD-HHMMSS.png, with a counter after
// it when that name is taken.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel {

// An environment variable's value; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

// The pictures folder, as xdg-user-dir PICTURES finds it: XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs when that is not set), whose value
// is "$HOME/path" or "/path"; else XDG_PICTURES_DIR from the environment; else ~/Pictures.
// A value of any other form is ignored. Raises EOSError when there is no home folder at all.
std::filesystem::path pictures_folder(const EnvironmentLookup& environment);

// Makes the folder if needed, then a new empty file in it named for `now` in local time:
// zarvel-YYYYMMDD-HHMMSS.png, or zarvel-YYYYMMDD-HHMMSS-2.png and on when that name is taken
// (never an existing file). Returns its path; raises EOSError naming the folder and the reason
// when it cannot.
std::filesystem::path new_picture_file(const std::filesystem::path& folder, std::time_t now);

}  // namespace zarvel
