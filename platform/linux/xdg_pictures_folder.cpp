// Finding the pictures folder the way XDG's user dirs name it.
#include "platform/linux/xdg_pictures_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/small_file.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// The account's own home, as the shell would have set HOME; nothing when it has none.
std::optional<fs::path> account_home() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return fs::path(found->pw_dir);
}

// A variable that names a folder: only an absolute path counts.
std::optional<fs::path> absolute_variable(const EnvironmentLookup& environment,
                                          std::string_view name) {
  std::optional<std::string> value = environment(name);
  if (!value || !value->starts_with('/')) return std::nullopt;
  return fs::path(*value);
}

// One value of user-dirs.dirs: "$HOME/path", "$HOME" or "/path", in double quotes, with
// backslash escapes; nothing for any other form.
std::optional<fs::path> user_dirs_value(std::string_view quoted,
                                        const std::optional<fs::path>& home) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string value;
  value.reserve(quoted.size());
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    char character = quoted[i];
    // A quote inside ends the string early, and an escaped last quote leaves it open: as the
    // shell reads the file, neither is one quoted value.
    if (character == '"') return std::nullopt;
    if (character == '\\') {
      if (i + 2 >= quoted.size()) return std::nullopt;
      character = quoted[++i];
    }
    value += character;
  }
  // A path is cut at its first NUL by every call that takes it: it would name another folder.
  if (value.find('\0') != std::string::npos) return std::nullopt;
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    if (!home) return std::nullopt;
    // "$HOME//x" is under the home as the shell reads it, never the folder "/x".
    const std::size_t rest = value.find_first_not_of('/', 5);
    return rest == std::string::npos ? *home : *home / value.substr(rest);
  }
  if (value.starts_with('/')) return fs::path(value);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> process_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<fs::path> pictures_dir_in_user_dirs(std::string_view text,
                                                  const std::optional<fs::path>& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  std::optional<fs::path> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line.substr(start, kKey.size()) != kKey) continue;
    line.remove_prefix(start + kKey.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.remove_suffix(1);
    // As the shell reads the file, a later line wins.
    if (std::optional<fs::path> path = user_dirs_value(line, home)) found = std::move(path);
  }
  return found;
}

UserDirsText read_user_dirs(const fs::path& path) {
  const auto ignored = [&path](const std::string& why) {
    return UserDirsText{std::nullopt, "Ignoring " + path.string() + ": " + why};
  };
  SmallFile read = read_small_regular_file(path, kMostUserDirsBytes);
  switch (read.outcome) {
    case SmallFile::Outcome::Read:
      return UserDirsText{std::move(read.text), {}};
    case SmallFile::Outcome::Missing:
      return {};
    case SmallFile::Outcome::NotRegularFile:
      return ignored("it is not a regular file");
    case SmallFile::Outcome::TooLarge:
      return ignored("it is larger than " + std::to_string(kMostUserDirsBytes / 1024) + " KiB");
    case SmallFile::Outcome::Failed:
      break;
  }
  return ignored(std::strerror(read.error));
}

PicturesFolder xdg_pictures_folder(const EnvironmentLookup& environment) {
  PicturesFolder result;
  std::optional<fs::path> home;
  const std::optional<std::string> home_variable = environment("HOME");
  if (!home_variable || home_variable->empty()) {
    home = account_home();
  } else if (home_variable->starts_with('/')) {
    home = fs::path(*home_variable);
  }

  std::optional<fs::path> config = absolute_variable(environment, "XDG_CONFIG_HOME");
  if (!config && home) config = *home / ".config";
  if (config) {
    UserDirsText user_dirs = read_user_dirs(*config / "user-dirs.dirs");
    if (!user_dirs.ignored_because.empty()) result.notes.push_back(user_dirs.ignored_because);
    if (user_dirs.text) {
      if (std::optional<fs::path> path = pictures_dir_in_user_dirs(*user_dirs.text, home)) {
        result.path = std::move(*path);
        return result;
      }
    }
  }
  if (std::optional<fs::path> variable = absolute_variable(environment, "XDG_PICTURES_DIR")) {
    result.path = std::move(*variable);
  } else if (home) {
    result.path = *home / "Pictures";
  } else if (home_variable && !home_variable->empty()) {
    throw EOSError("Cannot find the pictures folder: HOME (" + *home_variable +
                   ") is not an absolute path");
  } else {
    throw EOSError("Cannot find the pictures folder: there is no home folder");
  }
  return result;
}

}  // namespace zarvel
