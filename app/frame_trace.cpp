// The trace lines, written straight into the stream's buffer: no allocation per step.
#include "app/frame_trace.h"

#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace zarvel {

FrameTrace::FrameTrace(const std::string& path)
    : path_(path == kStandardOutputName ? "standard output" : path),
      to_standard_output_(path == kStandardOutputName),
      file_(to_standard_output_ ? stdout : std::fopen(path.c_str(), "w")) {
  if (file_ == nullptr) throw EOSError("Cannot write " + path + ": " + std::strerror(errno));
  // Each step's line reaches the file when the step ends, so that a reader watching a running
  // program sees whole lines up to the last step, and a killed run keeps every finished step.
  std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ);
}

FrameTrace::~FrameTrace() {
  if (file_ != nullptr && !to_standard_output_) std::fclose(file_);
}

// Each call's result is checked as it returns, so that the errno read is that of the write that
// failed (line buffering makes the write happen inside the call that ends the line).
void FrameTrace::note_failure(int result) {
  if (result < 0 && first_error_ == 0) first_error_ = errno != 0 ? errno : EIO;
}

void FrameTrace::write(const FrameRecord& r) {
  if (file_ == nullptr || first_error_ != 0) return;
  note_failure(std::fprintf(file_, "{\"step\":%llu,\"drawn\":%s,\"size\":[%d,%d],",
                            static_cast<unsigned long long>(r.step), r.drawn ? "true" : "false",
                            r.width, r.height));
  if (r.drawn) {
    note_failure(std::fprintf(file_, "\"phase\":%d,\"alpha\":%d,", r.phase, r.alpha));
  } else {
    note_failure(std::fputs("\"phase\":null,\"alpha\":null,", file_));
  }
  if (r.sound) {
    note_failure(std::fprintf(file_, "\"sound\":%d,", *r.sound));
  } else {
    note_failure(std::fputs("\"sound\":null,", file_));
  }
  if (r.drawn && r.fists != nullptr) {
    note_failure(std::fputs("\"fists\":[", file_));
    for (std::size_t i = 0; i < r.fists->size(); ++i) {
      const FistSlot& f = (*r.fists)[i];
      note_failure(std::fprintf(file_, "%s[%d,%d,%d,%d]", i == 0 ? "" : ",", f.X, f.Y, f.DX, f.DY));
    }
    note_failure(std::fputs("]}\n", file_));
  } else {
    note_failure(std::fputs("\"fists\":null}\n", file_));
  }
}

void FrameTrace::close() {
  if (file_ == nullptr) return;
  if (first_error_ == 0 && std::ferror(file_) != 0) first_error_ = EIO;
  // A failure that shows only when the last bytes go out (or, on some file systems, at close).
  errno = 0;
  // Standard output stays open for whatever else the program prints: it is only flushed.
  const int result = to_standard_output_ ? std::fflush(file_) : std::fclose(file_);
  if (result != 0 && first_error_ == 0) first_error_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (first_error_ != 0)
    throw EOSError("Cannot write " + path_ + ": " + std::strerror(first_error_));
}

}  // namespace zarvel
