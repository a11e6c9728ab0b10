// A free name in the pictures folder.
#include "app/picture_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/joined.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// The most names tried for one second: more pictures than that in one second is no use.
constexpr int kMostNamesASecond = 1000;

std::string picture_name(const std::tm& local, int number) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return joined("zarvel-", stamp, number > 1 ? joined("-", std::to_string(number)) : "", ".png");
}

// Makes `folder` when it is missing, but only that folder: its parent must be there.
void make_last_folder(const fs::path& folder) {
  struct stat found {};
  if (::stat(folder.c_str(), &found) == 0) {
    if (!S_ISDIR(found.st_mode))
      throw EOSError("Cannot write in " + folder.string() + ": it is not a folder");
    return;
  }
  if (errno != ENOENT && errno != ENOTDIR)
    throw EOSError("Cannot write in " + folder.string() + ": " + std::strerror(errno));
  if (::mkdir(folder.c_str(), 0777) == 0) return;
  const int error = errno;
  if (error == EEXIST && ::stat(folder.c_str(), &found) == 0 && S_ISDIR(found.st_mode)) return;
  if (error == ENOENT) {
    throw EOSError("Cannot make " + folder.string() + ": the folder " +
                   folder.parent_path().string() + " does not exist");
  }
  throw EOSError("Cannot make " + folder.string() + ": " + std::strerror(error));
}

}  // namespace

fs::path new_picture_file(const fs::path& named_folder, std::time_t now) {
  // "/x/Pictures/" is the folder "/x/Pictures", whose parent is "/x".
  const fs::path folder = named_folder.has_filename() ? named_folder : named_folder.parent_path();
  make_last_folder(folder);
  std::tm local{};
  localtime_r(&now, &local);
  for (int number = 1; number <= kMostNamesASecond; ++number) {
    const fs::path path = folder / picture_name(local, number);
    // O_EXCL: never an existing file, and a link in the name's place counts as one.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made >= 0) {
      ::close(made);
      return path;
    }
    if (errno != EEXIST)
      throw EOSError("Cannot write " + path.string() + ": " + std::strerror(errno));
  }
  throw EOSError("Cannot write in " + folder.string() + ": every name for this second is taken");
}

}  // namespace zarvel
