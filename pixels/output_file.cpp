// Making, closing and removing a run's output file.
#include "pixels/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/errors.h"

namespace zarvel {

// Opens the file at construction and notes the device and inode of what it opened if that is a
// regular file. A successful or failed close() marks the file kept, so the destructor leaves it
// alone, while discard() removes the path only if it still leads to that same inode.
OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  stream_ = std::fopen(path_.c_str(), "wb");
  if (stream_ == nullptr) throw EOSError("Cannot write " + path_ + ": " + std::strerror(errno));
  struct stat made {};
  if (::fstat(fileno(stream_), &made) == 0 && S_ISREG(made.st_mode)) {
    plain_file_ = true;
    device_ = made.st_dev;
    inode_ = made.st_ino;
  }
}

OutputFile::~OutputFile() {
  if (!kept_) discard();
}

int OutputFile::close() {
  if (stream_ == nullptr) return 0;
  errno = 0;
  int error = 0;
  if (std::fflush(stream_) != 0) error = errno != 0 ? errno : EIO;
  errno = 0;
  // The stream is gone even when fclose fails, so the pointer is cleared either way.
  if (std::fclose(stream_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  stream_ = nullptr;
  kept_ = true;
  return error;
}

void OutputFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  kept_ = false;
  struct stat now {};
  if (plain_file_ && ::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ &&
      now.st_ino == inode_) {
    std::remove(path_.c_str());
  }
  plain_file_ = false;  // removed once; a later file of that name is not ours
}

}  // namespace zarvel
