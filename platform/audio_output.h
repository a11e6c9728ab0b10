// The sound output as the sound device component sees it: open the system's default output in
// its own mixing format, start and stop it, mute it. The output pulls mixed audio from a source
// on its own thread, as a sound card would; everything else is called from the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zarvel {

// The sample types an output can mix in, all in the machine's own byte order.
enum class SampleFormat : std::uint8_t { Unsigned8, Signed8, Signed16, Signed32, Float32 };

constexpr int bytes_per_sample(SampleFormat format) {
  switch (format) {
    case SampleFormat::Unsigned8:
    case SampleFormat::Signed8:
      return 1;
    case SampleFormat::Signed16:
      return 2;
    case SampleFormat::Signed32:
    case SampleFormat::Float32:
      return 4;
  }
  return 1;
}

// What one frame of the output is made of: its rate, its interleaved channels and the sample
// type of each channel.
struct AudioFormat {
  int frequency = 48000;
  int channels = 2;
  SampleFormat sample_format = SampleFormat::Float32;

  int bytes_per_frame() const { return channels * bytes_per_sample(sample_format); }
  friend constexpr bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// How an attempt to open the output ended. NoOutput covers every way a machine can lack sound
// (no device, no sound server, a driver that will not start, a device that refuses); the
// sound device absorbs it. The last two are the start-up failures of a sound library that is
// missing altogether or of an output whose primary stream cannot be made; only a scripted
// output produces them, since on SDL either simply means there is no output.
enum class OpenResult : std::uint8_t { Opened, NoOutput, LibraryMissing, PrimaryBufferFailed };

struct AudioOpening {
  OpenResult result = OpenResult::NoOutput;
  AudioFormat format{};   // the output's own format; meaningful when opened
  int buffer_frames = 0;  // frames the output pulls at a time; sets the latency of a press
};

enum class Muting : std::uint8_t { Audible, Muted };

// What an output pulls its mixed audio from.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // The output's thread: fills `output` with whole frames of the output's format (any bytes
  // past the last whole frame are zeroed). Never allocates, locks or waits.
  virtual void mix(std::span<std::byte> output) noexcept = 0;
  // Any thread: a muted source goes on advancing but gives silence.
  virtual void set_muted(Muting muting) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Called by the sound device once, when loading is complete. On success the output is
  // open but not yet pulling: the caller prepares `source` for the returned format and then
  // calls start(). The source must outlive the output's open state. On any other result the
  // output stays closed and `source` is not kept.
  virtual AudioOpening open(AudioSource& source) = 0;

  // Starts or stops the pulling of mixed audio. When stop() returns the source is not being
  // run and will not be until start(), so voices may be released safely in between.
  virtual void start() = 0;
  virtual void stop() = 0;

  // Stops and closes the output; the source is no longer used. Does nothing when closed.
  virtual void close() = 0;

  // A muted output plays silence while its sounds go on advancing.
  virtual void set_muted(Muting muting) = 0;

  // Blocks the calling thread for about `duration` while the output plays on. A sound list
  // that waits for a sound's end checks between such waits.
  virtual void wait(std::chrono::milliseconds duration) = 0;
};

}  // namespace zarvel
