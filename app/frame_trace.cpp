// The trace lines, made in a buffer kept from the start and written whole: no allocation per
// step.
#include "app/frame_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "base/errors.h"
#include "pixels/output_file.h"

namespace zarvel {
namespace {

// Room for the longest line: eight fists of four numbers, each at most 11 characters, and the
// rest of the line with its own numbers.
constexpr std::size_t kLongestLine = 1024;

void append(std::string& line, std::string_view text) { line.append(text); }

void append(std::string& line, long long number) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  line.append(digits, result.ptr);
}

// Every byte of `size`, or the errno of the write that failed.
int write_all(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

FrameTrace::FrameTrace(const std::string& path)
    : path_(path == kStandardOutputName ? "standard output" : path),
      to_standard_output_(path == kStandardOutputName) {
  line_.reserve(kLongestLine);
  if (to_standard_output_) {
    descriptor_ = STDOUT_FILENO;
    return;
  }
  const OutputPlace place = find_output_place(path);
  if (!place.replaceable) {
    descriptor_ = open_device_for_writing(path);
    return;
  }
  // Made if it is not there; opened as it is (not emptied) if it is.
  descriptor_ =
      ::open(place.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  made_ = descriptor_ >= 0;
  if (!made_ && errno == EEXIST) descriptor_ = open_device_for_writing(path);
  if (descriptor_ < 0) throw EOSError(cannot_write(path, errno));
  struct stat opened {};
  if (::fstat(descriptor_, &opened) == 0 && S_ISREG(opened.st_mode)) {
    plain_file_ = true;
    device_ = static_cast<std::uint64_t>(opened.st_dev);
    inode_ = static_cast<std::uint64_t>(opened.st_ino);
  }
  if (made_) file_ = place.file;
}

FrameTrace::~FrameTrace() {
  if (descriptor_ < 0 || to_standard_output_) return;
  ::close(descriptor_);
  // A start that failed: the file made for it goes, if it is still the one made.
  struct stat now {};
  if (made_ && !begun_ && ::lstat(file_.c_str(), &now) == 0 &&
      static_cast<std::uint64_t>(now.st_dev) == device_ &&
      static_cast<std::uint64_t>(now.st_ino) == inode_) {
    ::unlink(file_.c_str());
  }
}

// The run has begun: the old contents of the file go.
void FrameTrace::begin() {
  if (begun_) return;
  begun_ = true;
  if (plain_file_ && !made_ && ::ftruncate(descriptor_, 0) != 0 && first_error_ == 0) {
    first_error_ = errno != 0 ? errno : EIO;
  }
}

void FrameTrace::write_line() {
  const int error = write_all(descriptor_, line_.data(), line_.size());
  if (error == 0) {
    whole_bytes_ += static_cast<std::int64_t>(line_.size());
    return;
  }
  first_error_ = error;
  // Part of the line may be in the file: cut back to the last whole one.
  if (plain_file_) {
    [[maybe_unused]] const int cut = ::ftruncate(descriptor_, whole_bytes_);
  }
}

void FrameTrace::write(const FrameRecord& r) {
  if (descriptor_ < 0 || first_error_ != 0) return;
  begin();
  if (first_error_ != 0) return;
  line_.clear();
  append(line_, "{\"step\":");
  append(line_, static_cast<long long>(r.step));
  append(line_, r.drawn ? ",\"drawn\":true,\"size\":[" : ",\"drawn\":false,\"size\":[");
  append(line_, r.width);
  append(line_, ",");
  append(line_, r.height);
  append(line_, "],");
  if (r.drawn) {
    append(line_, "\"phase\":");
    append(line_, r.phase);
    append(line_, ",\"alpha\":");
    append(line_, r.alpha);
    append(line_, ",");
  } else {
    append(line_, "\"phase\":null,\"alpha\":null,");
  }
  if (r.sound) {
    append(line_, "\"sound\":");
    append(line_, *r.sound);
    append(line_, ",");
  } else {
    append(line_, "\"sound\":null,");
  }
  if (r.drawn && r.fists != nullptr) {
    append(line_, "\"fists\":[");
    for (std::size_t i = 0; i < r.fists->size(); ++i) {
      const FistSlot& f = (*r.fists)[i];
      append(line_, i == 0 ? "[" : ",[");
      append(line_, f.X);
      append(line_, ",");
      append(line_, f.Y);
      append(line_, ",");
      append(line_, f.DX);
      append(line_, ",");
      append(line_, f.DY);
      append(line_, "]");
    }
    append(line_, "]}\n");
  } else {
    append(line_, "\"fists\":null}\n");
  }
  write_line();
}

void FrameTrace::close() {
  if (descriptor_ < 0) return;
  begin();  // a run of no step leaves an empty trace
  // Some file systems report a failed write only at close. Standard output stays open for
  // whatever else the program prints.
  if (!to_standard_output_) {
    if (::close(descriptor_) != 0 && first_error_ == 0) first_error_ = errno != 0 ? errno : EIO;
  }
  descriptor_ = -1;
  if (first_error_ != 0) throw EOSError(cannot_write(path_, first_error_));
}

}  // namespace zarvel
