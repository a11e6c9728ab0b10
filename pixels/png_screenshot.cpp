// The screenshot of a run's end.
#include "pixels/png_screenshot.h"

#include "base/errors.h"

namespace zarvel {

void PngScreenshot::finish(std::uint32_t, ShownFrame last) {
  if (finished_) return;
  finished_ = true;
  if (last.pixels == nullptr) {
    file_.discard();
    throw EOSError("No frame was drawn, so there is no screenshot for " + file_.path());
  }
  file_.write(*last.pixels, last.scale);
}

}  // namespace zarvel
