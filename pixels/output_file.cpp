// Finding where an output goes, making its new file beside the old one, and putting it in place.
#include "pixels/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

#include "base/errors.h"

namespace zarvel {
namespace {

// The most links followed on the way to a file, as the kernel's own limit for a path.
constexpr int kMostLinks = 40;
// The new file's name: the file's own, then this and six letters (a name no other program
// makes, which says what a file left by a killed run is).
constexpr std::string_view kNewFileMark = ".zarvel-unfinished-";
constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kLongestName = 255;  // NAME_MAX of the usual file systems
constexpr int kNameTries = 100;

[[noreturn]] void fail(const std::string& path, int error) {
  throw EOSError(cannot_write(path, error));
}

// The last separator of a path: '/', and on Windows '\\' as well.
std::size_t last_separator(const std::string& path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.rfind('/');
#endif
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = last_separator(path);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = last_separator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string real_folder(const std::string& folder, const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                         &std::free);
  if (!real) fail(path, errno);
  return real.get();
}

std::string link_target(const std::string& link, const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0) fail(path, errno);
  if (static_cast<std::size_t>(length) >= target.size()) fail(path, ENAMETOOLONG);
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// Letters that make the new file's name one of its own.
std::string random_letters() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string letters;
  for (std::size_t i = 0; i < kRandomLetters; ++i) letters += kLetters[pick(device)];
  return letters;
}

// The new file beside `file`, made for writing by this process alone; its path goes to `made`.
int make_new_file(const std::string& file, const std::string& path, std::string& made) {
  const std::string folder = folder_of(file);
  std::string name = name_of(file);
  const std::size_t room = kLongestName - kNewFileMark.size() - kRandomLetters;
  if (name.size() > room) name.resize(room);
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    made = joined(folder, name + std::string(kNewFileMark) + random_letters());
    const int descriptor =
        ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST) fail(path, errno);
  }
  fail(path, EEXIST);
}

}  // namespace

std::string cannot_write(const std::string& path, int error) {
  return "Cannot write " + path + ": " + std::strerror(error);
}

OutputPlace find_output_place(const std::string& path) {
  if (path.empty()) fail(path, ENOENT);
  struct stat status {};
  const bool found = ::stat(path.c_str(), &status) == 0;
  const int not_found = errno;
  // A folder, however it is named ("out/", ".", a link to one), is never a file to write.
  if (found && S_ISDIR(status.st_mode)) fail(path, EISDIR);
  if (path.ends_with('/')) fail(path, found ? ENOTDIR : not_found);
  // A device or a pipe, through any links (also /dev/stdout's, which end in a name such as
  // "pipe:[1234]" that is no path): written as it is, by the name given.
  if (found && !S_ISREG(status.st_mode)) {
    OutputPlace place;
    place.file = path;
    place.exists = true;
    place.character_device = S_ISCHR(status.st_mode);
    place.device = static_cast<std::uint64_t>(status.st_dev);
    place.inode = static_cast<std::uint64_t>(status.st_ino);
    return place;
  }
  // A plain file or none: the links followed one at a time, so that a link whose file is not
  // there yet leads to where that file will be.
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    if (current.ends_with('/')) fail(path, ENOTDIR);  // a link to "name/"
    OutputPlace place;
    place.file = joined(real_folder(folder_of(current), path), name_of(current));
    if (::lstat(place.file.c_str(), &status) != 0) {
      if (errno != ENOENT) fail(path, errno);
      place.replaceable = true;
      return place;
    }
    if (S_ISLNK(status.st_mode)) {
      const std::string target = link_target(place.file, path);
      current = target.starts_with('/') ? target : joined(folder_of(place.file), target);
      continue;
    }
    if (S_ISDIR(status.st_mode)) fail(path, EISDIR);
    place.exists = true;
    place.replaceable = S_ISREG(status.st_mode);
    place.device = static_cast<std::uint64_t>(status.st_dev);
    place.inode = static_cast<std::uint64_t>(status.st_ino);
    return place;
  }
  fail(path, ELOOP);
}

bool same_output_place(const OutputPlace& one, const OutputPlace& other) {
  if (one.exists != other.exists || one.character_device || other.character_device) return false;
#ifdef _WIN32
  // Windows' C runtime numbers no files: there the file's full path tells, whatever the case of
  // its letters (no links are followed there).
  const auto folded = [](std::string text) {
    for (char& letter : text)
      letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return text;
  };
  if (one.exists) return one.device == other.device && folded(one.file) == folded(other.file);
#else
  if (one.exists) return one.device == other.device && one.inode == other.inode;
#endif
  return one.file == other.file;
}

int open_device_for_writing(const std::string& path) {
  // Without O_NONBLOCK, opening a pipe waits until a reader comes, perhaps for ever; with it,
  // a pipe nobody reads fails at once with ENXIO. Writes then wait as usual.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    const int error = errno;
    // ENXIO says "No such device or address" there, which names nothing a user can see.
    struct stat status {};
    if (error == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
      throw EOSError("Cannot write " + path + ": nothing reads from this pipe");
    }
    fail(path, error);
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(descriptor);
    fail(path, error);
  }
  return descriptor;
}

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), place_(find_output_place(path_)) {
  int descriptor = -1;
  if (!place_.replaceable) {
    descriptor = open_device_for_writing(path_);
  } else {
    // The file there must take writing, as it would to be written in place.
    if (place_.exists && ::access(place_.file.c_str(), W_OK) != 0) fail(path_, errno);
    descriptor = make_new_file(place_.file, path_, new_file_);
    unfinished_.emplace(file_removal(new_file_));
    struct stat made {};
    if (::fstat(descriptor, &made) == 0) {
      new_device_ = static_cast<std::uint64_t>(made.st_dev);
      new_inode_ = static_cast<std::uint64_t>(made.st_ino);
    }
    struct stat old {};
    if (place_.exists && ::stat(place_.file.c_str(), &old) == 0) {
      // Best effort: only the owner's own process (or root) may give the file away.
      [[maybe_unused]] const int owned = ::fchown(descriptor, old.st_uid, old.st_gid);
      [[maybe_unused]] const int moded = ::fchmod(descriptor, old.st_mode & 07777);
    }
  }
  stream_ = ::fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    ::close(descriptor);
    remove_new_file();
    fail(path_, error);
  }
}

OutputFile::~OutputFile() {
  if (!kept_) discard();
}

int OutputFile::close() {
  if (stream_ == nullptr) return 0;
  int error = 0;
  const auto note = [&error](bool failed) {
    if (failed && error == 0) error = errno != 0 ? errno : EIO;
  };
  errno = 0;
  note(std::fflush(stream_) != 0);
  // On the disk before it takes the old file's name, so that a crash leaves one or the other.
  if (!new_file_.empty() && error == 0) {
    errno = 0;
    note(::fsync(fileno(stream_)) != 0 && errno != EINVAL);
  }
  errno = 0;
  note(std::fclose(stream_) != 0);
  stream_ = nullptr;
  if (!new_file_.empty() && error == 0) {
    errno = 0;
    note(::rename(new_file_.c_str(), place_.file.c_str()) != 0);
  }
  if (error != 0) {
    remove_new_file();
    return error;
  }
  unfinished_.reset();
  new_file_.clear();
  kept_ = true;
  return 0;
}

void OutputFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  kept_ = false;
  remove_new_file();
}

void OutputFile::remove_new_file() {
  if (new_file_.empty()) return;
  // Only the file this made: never one put in its place since.
  struct stat now {};
  if (::lstat(new_file_.c_str(), &now) == 0 &&
      static_cast<std::uint64_t>(now.st_dev) == new_device_ &&
      static_cast<std::uint64_t>(now.st_ino) == new_inode_) {
    ::unlink(new_file_.c_str());
  }
  unfinished_.reset();
  new_file_.clear();
}

}  // namespace zarvel
