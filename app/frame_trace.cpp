// The trace lines, written straight into the stream's buffer: no allocation per step.
#include "app/frame_trace.h"

#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace zarvel {

FrameTrace::FrameTrace(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
  if (file_ == nullptr) throw EOSError("Cannot write " + path + ": " + std::strerror(errno));
  // Each step's line reaches the file when the step ends, so that a reader watching a running
  // program sees whole lines up to the last step, and a killed run keeps every finished step.
  std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ);
}

FrameTrace::~FrameTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

void FrameTrace::write(const FrameRecord& r) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "{\"step\":%llu,\"drawn\":%s,\"size\":[%d,%d],",
               static_cast<unsigned long long>(r.step), r.drawn ? "true" : "false", r.width, r.height);
  if (r.drawn) {
    std::fprintf(file_, "\"phase\":%d,\"alpha\":%d,", r.phase, r.alpha);
  } else {
    std::fputs("\"phase\":null,\"alpha\":null,", file_);
  }
  if (r.sound) {
    std::fprintf(file_, "\"sound\":%d,", *r.sound);
  } else {
    std::fputs("\"sound\":null,", file_);
  }
  if (r.drawn && r.fists != nullptr) {
    std::fputs("\"fists\":[", file_);
    for (std::size_t i = 0; i < r.fists->size(); ++i) {
      const FistSlot& f = (*r.fists)[i];
      std::fprintf(file_, "%s[%d,%d,%d,%d]", i == 0 ? "" : ",", f.X, f.Y, f.DX, f.DY);
    }
    std::fputs("]}\n", file_);
  } else {
    std::fputs("\"fists\":null}\n", file_);
  }
}

void FrameTrace::close() {
  if (file_ == nullptr) return;
  const bool failed = std::ferror(file_) != 0;
  const bool close_failed = std::fclose(file_) != 0;
  file_ = nullptr;
  if (failed || close_failed) throw EOSError("Cannot write " + path_);
}

}  // namespace zarvel
