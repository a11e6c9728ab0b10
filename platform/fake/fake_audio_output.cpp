// The scripted sound output: open results chosen by the test, mixing pulled by hand.
#include "platform/fake/fake_audio_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace zarvel {

// Plays the part of a sound device with no thread or timing of its own: open() keeps a pointer to
// the source, start() lets mixing reach it, and pull() has that source fill a fresh buffer on the
// caller's thread. wait() pulls the frames its duration covers and drops them, while pull_values()
// passes them through decode_samples(). The source is borrowed, so it must stay alive until
// close().
AudioOpening FakeAudioOutput::open(AudioSource& source) {
  ++open_calls_;
  if (open_result_ != OpenResult::Opened) return AudioOpening{open_result_, format_, 0};
  source_ = &source;
  // A muting set before open() was only stored, so the new source has to be told of it here.
  source_->set_muted(muting_);
  return AudioOpening{OpenResult::Opened, format_, buffer_frames_};
}

void FakeAudioOutput::start() { started_ = source_ != nullptr; }

void FakeAudioOutput::stop() {
  ++stop_calls_;
  started_ = false;
}

void FakeAudioOutput::close() {
  started_ = false;
  source_ = nullptr;
}

void FakeAudioOutput::set_muted(Muting muting) {
  muting_ = muting;
  if (source_ != nullptr) source_->set_muted(muting);
}

void FakeAudioOutput::wait(std::chrono::milliseconds duration) {
  waited_ += duration;
  // Multiplying before dividing keeps the fraction until the end, then rounds down: 1 ms at 44100
  // Hz gives 44 frames.
  const auto frames = static_cast<std::size_t>(duration.count()) *
                      static_cast<std::size_t>(format_.frequency) / 1000;
  pull(frames);
}

std::vector<std::byte> FakeAudioOutput::pull(std::size_t frames) {
  std::vector<std::byte> bytes(frames * static_cast<std::size_t>(format_.bytes_per_frame()));
  if (started_ && source_ != nullptr) source_->mix(bytes);
  return bytes;
}

std::vector<double> FakeAudioOutput::pull_values(std::size_t frames) {
  std::vector<std::byte> bytes = pull(frames);
  // An output that is not running stays silent, whatever silence looks like in its format.
  if (!started_ && format_.sample_format == SampleFormat::Unsigned8) {
    // The untouched buffer holds zero bytes, which would decode to -128 here; 128 decodes to 0.
    std::fill(bytes.begin(), bytes.end(), std::byte{128});
  }
  return decode_samples(bytes, format_.sample_format);
}

std::vector<double> decode_samples(std::span<const std::byte> bytes, SampleFormat format) {
  const auto size = static_cast<std::size_t>(bytes_per_sample(format));
  std::vector<double> values(bytes.size() / size);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::byte* at = bytes.data() + i * size;
    switch (format) {
      case SampleFormat::Unsigned8:
        values[i] = static_cast<double>(std::to_integer<int>(*at) - 128);
        break;
      case SampleFormat::Signed8:
        values[i] = static_cast<std::int8_t>(std::to_integer<int>(*at));
        break;
      case SampleFormat::Signed16: {
        std::int16_t value = 0;
        // Copying the bytes avoids reading a wider type through a pointer that may not be aligned
        // for it.
        std::memcpy(&value, at, size);
        values[i] = value;
        break;
      }
      case SampleFormat::Signed32: {
        std::int32_t value = 0;
        std::memcpy(&value, at, size);
        values[i] = value;
        break;
      }
      case SampleFormat::Float32: {
        float value = 0;
        std::memcpy(&value, at, size);
        values[i] = value;
        break;
      }
    }
  }
  return values;
}

}  // namespace zarvel
