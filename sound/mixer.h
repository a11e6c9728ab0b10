// The software mixer behind the sound output: voices that play shared, already converted sound
// data, summed in a wide type and clamped once into the output's format. The main thread
// creates, starts and asks about voices; the output's thread runs mix(). The two meet only in
// atomics: no lock, no allocation and no waiting on the output's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/audio_output.h"

namespace zarvel {

// Sound data as a stored wave holds it: PCM, 8 bits unsigned or 16 bits signed little-endian,
// channels interleaved.
struct PcmSound {
  int frequency = 22050;
  int channels = 1;
  int bits_per_sample = 8;
  std::span<const std::uint8_t> bytes;
};

// One sound converted, once, to the mixer's sample type and channel layout, at its own rate.
// Voices share it; it never changes after it is made.
class MixerSound {
 public:
  // One vector for each sample type; the one of the output's format holds the samples.
  using Samples =
      std::variant<std::vector<std::uint8_t>, std::vector<std::int8_t>, std::vector<std::int16_t>,
                   std::vector<std::int32_t>, std::vector<float>>;

  std::size_t frames() const { return frames_; }
  int frequency() const { return frequency_; }
  // Sound frames per output frame, 32.32 fixed point.
  std::uint64_t step() const { return step_; }
  // The converted samples, interleaved in the output's channel layout.
  std::span<const std::byte> bytes() const;

 private:
  friend class Mixer;
  Samples samples_;
  std::size_t frames_ = 0;
  int frequency_ = 0;
  std::uint64_t step_ = 0;
};

enum class VoiceId : std::uint32_t {};

enum class Playback : std::uint8_t { Once, Looped };

class Mixer final : public AudioSource {
 public:
  // Voices that can exist at once. Far more than the presses a person can make while the
  // longest sound rings; beyond it create_voice() reports that no voice can be made.
  static constexpr std::size_t kVoiceCapacity = 1024;
  // The output is mixed in chunks of this many frames, so any buffer size works without
  // allocating on the output's thread.
  static constexpr std::size_t kChunkFrames = 512;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Main thread, while the output is not pulling: prepares mixing into `format` and releases
  // every voice. Until the first call the mixer only produces silence.
  void configure(const AudioFormat& format);
  const AudioFormat& format() const { return format_; }
  bool configured() const { return configured_; }

  // Converts a sound to the configured format, once. Null when the source is not 8- or
  // 16-bit PCM of at least one channel at a positive rate, or the mixer is not configured.
  std::shared_ptr<const MixerSound> load(const PcmSound& source) const;

  // Main thread. A new stopped voice over `sound`; none when kVoiceCapacity voices exist.
  // The voice keeps the sound alive until it is released.
  std::optional<VoiceId> create_voice(std::shared_ptr<const MixerSound> sound);
  // Main thread, only while the output is not pulling (see AudioOutput::stop).
  void release_voice(VoiceId voice);
  void release_all_voices();

  // Main thread. Starts the voice from its first frame, cutting off whatever it played.
  // It counts as playing from this call on, before the output has mixed any of it.
  void start_voice(VoiceId voice, Playback playback);
  // Main thread. Stops the voice and rewinds it to its first frame.
  void stop_voice(VoiceId voice);
  bool voice_playing(VoiceId voice) const;
  // Sound frames played since the last start (the sound's length once it has ended).
  std::size_t voice_position(VoiceId voice) const;
  const MixerSound* voice_sound(VoiceId voice) const;
  std::size_t voice_count() const { return voice_count_; }

  // Muted, every voice goes on advancing but the output is silent.
  void set_muted(Muting muting) override {
    muted_.store(muting == Muting::Muted, std::memory_order_relaxed);
  }
  bool muted() const { return muted_.load(std::memory_order_relaxed); }

  // The output's thread: fills `output` with whole frames of the configured format.
  void mix(std::span<std::byte> output) noexcept override;

 private:
  struct VoiceSlot;
  template <class Traits>
  void mix_as(std::span<std::byte> output) noexcept;
  template <class Traits>
  void mix_chunk(typename Traits::Wide* sum, std::size_t frames, bool muted) noexcept;

  AudioFormat format_{};
  bool configured_ = false;
  std::unique_ptr<VoiceSlot[]> slots_;
  // Slots below this index may be in use; the output's thread looks no further.
  std::atomic<std::uint32_t> slot_limit_{0};
  std::size_t voice_count_ = 0;
  std::atomic<bool> muted_{false};
  // The chunk's sums, one vector for each wide type; only the configured one is sized.
  std::vector<std::int32_t> sum_narrow_;
  std::vector<std::int64_t> sum_wide_;
  std::vector<double> sum_float_;
};

}  // namespace zarvel
