// Where the frames of a run go as they are shown: each output file that is made of frames
// (the recording, the screenshot) is one of these. The frame step hands each drawn frame to
// every sink; the run's end finishes each one. A new output format is one more sink (and the
// command line's row that names its file).
#pragma once

#include <cstdint>
#include <string>

#include "pixels/damage.h"
#include "pixels/surface.h"

namespace zarvel {

// The frame on show when the run ends, at the scale it is shown at; no pixels when no surface
// was ever set up to draw one.
struct ShownFrame {
  const Surface* pixels = nullptr;
  int scale = 1;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // The file the sink writes (its messages name it).
  virtual const std::string& path() const = 0;

  // Who calls: the frame step, after each drawn frame, with the scale it is shown at, the
  // time it is shown from, in milliseconds (32 bits that may wrap: only differences count),
  // and what changed on it since the frame it handed before (outside those rectangles every
  // pixel is as it was; a whole damage, or one of another size, says nothing). Raises nothing
  // and allocates nothing once the sink is set up: a failure is kept for finish(), and
  // failed() tells.
  virtual void add_frame(const Surface& frame, std::uint32_t now_ms, int scale,
                         const Damage& changed) noexcept = 0;
  // Whether a frame could not be written: the run should end, since the rest would be lost.
  virtual bool failed() const = 0;

  // At the run's end, `now_ms` on the clock of add_frame, with the frame on show then: writes
  // what is left and puts the file in place. Raises EOSError naming the file and the reason
  // when it could not be written whole, and removes the half-made file then (an old file of
  // that name stays). Later calls, and frames added after it, do nothing.
  virtual void finish(std::uint32_t now_ms, ShownFrame last) = 0;
};

}  // namespace zarvel
