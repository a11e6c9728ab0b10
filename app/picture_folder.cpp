// Finding the pictures folder and a free name in it.
#include "app/picture_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/errors.h"

namespace zarvel {
namespace {

// The most names tried for one second: more pictures than that in one second is no use.
constexpr int kMostNamesASecond = 1000;

// An empty HOME counts as unset. The account's folder is copied into a string, because a later
// getpwuid call may overwrite the record.
std::optional<std::string> home_folder(const EnvironmentLookup& environment) {
  if (std::optional<std::string> home = environment("HOME"); home && !home->empty()) return home;
  // No HOME: the account's own home, as the shell would have set it.
  if (const passwd* account = ::getpwuid(::getuid());
      account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] != '\0') {
    return std::string(account->pw_dir);
  }
  return std::nullopt;
}

// One value of user-dirs.dirs: "$HOME/path" or "/path", in double quotes, with backslash
// escapes; nothing for any other form.
std::optional<std::filesystem::path> user_dirs_value(std::string_view quoted,
                                                     const std::string& home) {
  // The length test refuses a lone quote, which would pass as both the first and the last
  // character.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    // A backslash is dropped and the next character kept as it is. One just before the closing
    // quote has nothing to escape, so it stays in the value.
    if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
    value += quoted[i];
  }
  if (value == "$HOME") return std::filesystem::path(home);
  // The slash is cut off with "$HOME": an absolute right-hand side would replace the home path
  // instead of extending it.
  if (value.starts_with("$HOME/")) return std::filesystem::path(home) / value.substr(6);
  if (value.starts_with("/")) return std::filesystem::path(value);
  return std::nullopt;
}

std::optional<std::filesystem::path> from_user_dirs(const EnvironmentLookup& environment,
                                                    const std::string& home) {
  std::filesystem::path config = std::filesystem::path(home) / ".config";
  // A relative or empty XDG_CONFIG_HOME is ignored and ~/.config stays.
  if (std::optional<std::string> chosen = environment("XDG_CONFIG_HOME");
      chosen && chosen->starts_with("/")) {
    config = *chosen;
  }
  // A missing file is no error: the loop reads nothing, and pictures_folder tries its next source.
  std::ifstream file(config / "user-dirs.dirs");
  std::optional<std::filesystem::path> found;
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  while (std::getline(file, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after any blanks, so commented-out lines are skipped.
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string_view value(line);
    value.remove_prefix(start + kKey.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.remove_suffix(1);
    // As the shell reads the file, a later line wins.
    if (std::optional<std::filesystem::path> path = user_dirs_value(value, home)) found = path;
  }
  return found;
}

std::string picture_name(const std::tm& local, int number) {
  char stamp[32];
  // With a four-digit year the stamp is 15 characters, well within the buffer.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return "zarvel-" + std::string(stamp) + (number > 1 ? "-" + std::to_string(number) : "") + ".png";
}

}  // namespace

std::optional<std::string> process_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path pictures_folder(const EnvironmentLookup& environment) {
  const std::optional<std::string> home = home_folder(environment);
  // A home folder is required even when XDG_PICTURES_DIR would give a full path, since it is
  // looked up first.
  if (!home) throw EOSError("Cannot find the pictures folder: there is no home folder");
  if (std::optional<std::filesystem::path> path = from_user_dirs(environment, *home)) return *path;
  if (std::optional<std::string> variable = environment("XDG_PICTURES_DIR");
      variable && variable->starts_with("/")) {
    return *variable;
  }
  return std::filesystem::path(*home) / "Pictures";
}

std::filesystem::path new_picture_file(const std::filesystem::path& folder, std::time_t now) {
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, error);
  if (error) throw EOSError("Cannot make " + folder.string() + ": " + error.message());
  std::tm local{};
  localtime_r(&now, &local);
  for (int number = 1; number <= kMostNamesASecond; ++number) {
    const std::filesystem::path path = folder / picture_name(local, number);
    // O_EXCL makes the test for a free name and the making of the file one step, so two programs
    // saving in the same second cannot get the same file. The empty file then holds the name until
    // the picture is written.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made >= 0) {
      ::close(made);
      return path;
    }
    // Only a taken name is worth another try; any other failure, such as a folder without write
    // permission, is reported at once.
    if (errno != EEXIST)
      throw EOSError("Cannot write " + path.string() + ": " + std::strerror(errno));
  }
  throw EOSError("Cannot write in " + folder.string() + ": every name for this second is taken");
}

}  // namespace zarvel
