// The recording where giflib is not to be had (the browser's build, whose page takes no
// --record): making one says so, as a file that cannot be written would.
#include "base/errors.h"
#include "pixels/gif_recording.h"

namespace zarvel {

struct GifRecording::State {};

GifRecording::GifRecording(std::string path) {
  throw EOSError("Cannot write " + path + ": this build records no GIF (it has no giflib)");
}
GifRecording::~GifRecording() = default;
const std::string& GifRecording::path() const {
  static const std::string kNone;
  return kNone;
}
std::uint64_t GifRecording::frames() const { return 0; }
void GifRecording::add_frame(const Surface&, std::uint32_t, int) noexcept {}
void GifRecording::add_frame(const Surface&, std::uint32_t, int, const Damage&) noexcept {}
bool GifRecording::failed() const { return false; }
void GifRecording::finish(std::uint32_t) {}
void GifRecording::discard() {}

}  // namespace zarvel
