// --record: the frames of a run as shown, saved as a looping animated GIF while the run goes on.
// Each frame is written when a later one arrives to follow it (its delay is known only then),
// so that a recording holds two frames in memory however long it runs.
//
// Colours: a GIF frame has a palette of at most 256 colours. A frame with at most 256 distinct
// colours (every frame of the toy's scene, in every pixel format) is written exactly, with a
// palette of its own colours. A frame with more is reduced to a fixed palette of 256 colours,
// 8 levels of red and of green and 4 of blue ("3-3-2"), each pixel to the nearest level of
// each channel: the same colours for every such frame, and no dithering that would make still
// parts of the picture flicker from frame to frame.
//
// Timing: a GIF counts delays in hundredths of a second, and browsers play a delay under 2 as
// 10, so no frame gets less than 2. A frame drawn sooner than that after the one before merges
// into it: it takes that frame's place, and the time it was shown goes to it (a window at 60 Hz
// records 40 frames a second, with delays of 2 and 3). A frame that shows the same picture as
// the one before merges into it too. The delays are the times of the frames, counted from the
// first one and rounded to hundredths, subtracted, so that the rounding never adds up: together
// they are the run's own length. The last frame's delay is the time it was shown until the
// recording was finished, at least 2. A frame shown longer than the longest delay a GIF can
// say (655.35 s) is written again for the rest.
//
// Size: the recording has the size of its first frame as shown (each pixel a block of the
// scale it is shown at); it starts with the first frame that has pixels. A later frame of another
// size (the window was resized or scaled) is drawn from the top-left corner, cut off where it is
// larger and padded with black where it is smaller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pixels/frame_sink.h"
#include "pixels/surface.h"

namespace zarvel {

// The shortest delay written, in hundredths of a second: the shortest browsers honour.
inline constexpr int kShortestGifDelay = 2;

class GifRecording final : public FrameSink {
 public:
  // Makes the new file beside the old one (see OutputFile), which it replaces when finished;
  // raises EOSError naming the file and the reason when it cannot.
  explicit GifRecording(std::string path);
  // A recording never finished is removed; the old file stays.
  ~GifRecording() override;
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  const std::string& path() const override;
  // The frames the recording holds so far (drawn frames that merged into another not counted).
  std::uint64_t frames() const;

  // Who calls: the frame step, after each drawn frame, with the scale it is shown at
  // (bounded_scale keeps it sane). `now_ms` is the time it is shown from, in milliseconds: the
  // frame timer's clock in a window, the steps' own in a headless run (32 bits that may wrap:
  // only differences count). The bytes of each frame written leave for the file before it
  // returns, so that a file that cannot take them fails at once. Raises nothing: after the
  // first failure the recording writes no more and keeps the reason for finish(); failed()
  // tells. Allocates nothing once the first frame has set the
  // recording up, except a row buffer that grows for a scaled frame wider than all before it;
  // giflib itself copies each frame's palette (one small block, freed with the next frame's).
  // Without `changed`, any pixel may have changed.
  void add_frame(const Surface& frame, std::uint32_t now_ms, int scale = 1) noexcept;
  // Only the rectangles of `changed` are converted and compared, when it has the frame's size
  // and the frame has the size and scale of the one before; else all of it is.
  void add_frame(const Surface& frame, std::uint32_t now_ms, int scale,
                 const Damage& changed) noexcept override;
  // Whether a frame could not be written: the run should end, since the rest would be lost.
  bool failed() const override;

  // Writes the last frame, shown until `now_ms` (on the clock of add_frame), and closes the
  // file. Raises EOSError naming the file and the reason when any of it could not be written,
  // or when no frame was recorded, and removes the file then. Later calls, and frames added after
  // it, do nothing.
  void finish(std::uint32_t now_ms);
  // As a sink: the frame on show at the end is the last one added already.
  void finish(std::uint32_t now_ms, ShownFrame) override { finish(now_ms); }

  // Closes and removes the file: the run has nothing to save.
  void discard();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zarvel
