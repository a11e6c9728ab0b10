// --screenshot: the frame on show when the run ends, saved as a PNG at the scale it is shown
// at (see PngFile). The frames before it pass by.
#pragma once

#include <string>
#include <utility>

#include "pixels/frame_sink.h"
#include "pixels/png_file.h"

namespace zarvel {

class PngScreenshot final : public FrameSink {
 public:
  // Makes the new file (see PngFile); raises EOSError naming the file and the reason when it
  // cannot.
  explicit PngScreenshot(std::string path) : file_(std::move(path)) {}

  const std::string& path() const override { return file_.path(); }
  void add_frame(const Surface&, std::uint32_t, int, const Damage&) noexcept override {}
  bool failed() const override { return false; }
  // Without a frame on show there is nothing to save: the new file is removed, and EOSError
  // says so, naming the file.
  void finish(std::uint32_t now_ms, ShownFrame last) override;

 private:
  PngFile file_;
  bool finished_ = false;
};

}  // namespace zarvel
