// --record: the frames of a run as shown, saved as a looping animated GIF while the run goes on.
// Each frame is written as the next one arrives (its delay is known only then), so that a
// recording holds two frames in memory however long it runs.
//
// Colours: a GIF frame has a palette of at most 256 colours. A frame with at most 256 distinct
// colours (every frame of the toy's scene, in every pixel format) is written exactly, with a
// palette of its own colours. A frame with more is reduced to a fixed palette of 256 colours,
// 8 levels of red and of green and 4 of blue ("3-3-2"), each pixel to the nearest level of
// each channel: the same colours for every such frame, and no dithering that would make still
// parts of the picture flicker from frame to frame.
//
// Timing: each frame's delay is the time until the next frame, in the hundredths of a second a
// GIF counts in; the times are rounded from the first frame on, not each delay by itself, so
// the delays add up to the run's own length (a run faster than 100 frames a second gets delays
// of 0 and 1 that sum to it; many viewers show delays below 2 as 10).
//
// Size: the recording has the size of its first frame as shown (each pixel a block of the
// scale it is shown at). A later frame of another size (the window was resized or scaled) is
// drawn from the top-left corner, cut off where it is larger and padded with black where it is
// smaller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pixels/surface.h"

namespace zarvel {

// The delay in hundredths of a second of a frame shown from `shown_ms` until `ended_ms`, both
// counted from the first frame of the recording: the two times each rounded to the nearest
// hundredth, then subtracted (at most 65535, the longest delay a GIF can say).
std::uint16_t gif_delay_centiseconds(std::uint64_t shown_ms, std::uint64_t ended_ms);

class GifRecording {
 public:
  // Makes the new file beside the old one (see OutputFile), which it replaces when finished;
  // raises EOSError naming the file and the reason when it cannot.
  explicit GifRecording(std::string path);
  // A recording never finished is removed; the old file stays.
  ~GifRecording();
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  const std::string& path() const;
  std::uint64_t frames() const;

  // Who calls: the frame step, after each drawn frame, with the scale it is shown at
  // (bounded_scale keeps it sane). `now_ms` is the frame timer's clock (32 bits that may wrap:
  // only differences count). Each frame's bytes leave for the file before it returns, so that
  // a file that cannot take them fails at once. Raises nothing: after the first failure the
  // recording writes no more and keeps the reason for finish(); failed() tells. Allocates nothing once the first frame has set the
  // recording up, except row buffers that grow for a frame wider than all before it; giflib
  // itself copies each frame's palette (one small block, freed with the next frame's).
  void add_frame(const Surface& frame, std::uint32_t now_ms, int scale = 1) noexcept;
  // Whether a frame could not be written: the run should end, since the rest would be lost.
  bool failed() const;

  // Writes the last frame, shown until `now_ms`, and closes the file. Raises EOSError naming
  // the file and the reason when any of it could not be written, or when no frame was
  // recorded, and removes the file then. Later calls, and frames added after it, do nothing.
  void finish(std::uint32_t now_ms);

  // Closes and removes the file: the run has nothing to save.
  void discard();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zarvel
