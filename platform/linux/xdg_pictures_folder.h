// The pictures folder on a desktop that follows XDG's user dirs, the way desktop programs find
// it: the folder that user-dirs.dirs names for pictures, else ~/Pictures.
//
// Everything here reads files that someone else controls, so every step is bounded:
// user-dirs.dirs is read only when it is a regular file, without blocking and at most
// kMostUserDirsBytes of it; and a relative HOME or folder counts as none (XDG's rule: relative
// paths are invalid).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pictures_folder.h"

namespace zarvel {

// An environment variable's value; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

// The most of user-dirs.dirs that is read. xdg-user-dirs-update writes well under 1 KiB; a
// longer file is no file of its making and is ignored whole (a cut one could name a folder that
// its full text does not).
inline constexpr std::size_t kMostUserDirsBytes = 16 * 1024;

// XDG_PICTURES_DIR as the last valid line of a user-dirs.dirs text sets it: a double-quoted
// "$HOME/path", "$HOME" or "/path" with backslash escapes. A value of any other form, one with
// a NUL byte, or one of $HOME when there is no (absolute) home is ignored. Nothing when no line
// sets it. Any text, of any size, is read in one pass without raising.
std::optional<std::filesystem::path> pictures_dir_in_user_dirs(
    std::string_view text, const std::optional<std::filesystem::path>& home);

// A user-dirs.dirs file's text, or why it was not read.
struct UserDirsText {
  std::optional<std::string> text;  // nothing when missing or ignored
  std::string ignored_because;      // empty unless the file is there and was not read
};

// Reads the file at `path` without ever blocking and without reading more than
// kMostUserDirsBytes + 1 bytes: it must be a regular file (a symbolic link to one is followed;
// a FIFO, a device or a folder is ignored) of at most kMostUserDirsBytes. A missing file is no
// text and no reason.
UserDirsText read_user_dirs(const std::filesystem::path& path);

// The pictures folder, as xdg-user-dir PICTURES finds it: XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs when that is not set or not
// absolute); else XDG_PICTURES_DIR from the environment when absolute; else ~/Pictures. The
// home is HOME when set, the account's home when HOME is unset or empty, and none when HOME
// is relative. A user-dirs.dirs that is there but cannot be read adds a note. Raises EOSError
// when no folder is left.
PicturesFolder xdg_pictures_folder(const EnvironmentLookup& environment);

}  // namespace zarvel
