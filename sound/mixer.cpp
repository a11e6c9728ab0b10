// The mixer: conversion of sounds at load, the voices' hand-over between the main thread and
// the output's thread, and the per-format mix (chosen once per call, never per sample).
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace zarvel {

// One voice. The main thread fills a free slot and then publishes it by storing its sound;
// the output's thread skips slots without a sound. Starting and stopping write a new command
// with a fresh generation, which the output's thread takes over at its next mix; it reports
// back which generation it has begun and which one has run to its end.
struct Mixer::VoiceSlot {
  static constexpr std::uint32_t kRunning = 1;
  static constexpr std::uint32_t kLooped = 2;
  static constexpr int kGenerationShift = 2;

  std::atomic<const MixerSound*> sound{nullptr};
  std::atomic<std::uint32_t> command{0};  // generation << 2 | looped | running
  std::atomic<std::uint32_t> begun_generation{0};
  std::atomic<std::uint32_t> ended_generation{0};
  std::atomic<std::uint64_t> published_position{0};

  // Main thread only: keeps the sound alive while the slot is in use.
  std::shared_ptr<const MixerSound> owner;

  // Output's thread only (the main thread resets them while the slot is unpublished).
  std::uint32_t seen_generation = 0;
  std::uint64_t position = 0;  // 32.32 fixed point, in sound frames
  bool silent = true;
};

namespace {

constexpr int kFractionBits = 32;
constexpr int kInterpolationBits = 16;

// What the mixer needs of each sample type: how a sound's 16-bit value is stored, which wide
// type sums it, and how a sum is clamped back. Silence is the stored form of 0.
template <class StoredType, class WideType, int kShiftFrom16, int kBias>
struct IntegerTraits {
  using Stored = StoredType;
  using Wide = WideType;
  static constexpr Wide kLowest = Wide{std::numeric_limits<Stored>::min()} - kBias;
  static constexpr Wide kHighest = Wide{std::numeric_limits<Stored>::max()} - kBias;

  static Stored from_16_bit(std::int32_t value) {
    const std::int64_t shifted = kShiftFrom16 >= 0 ? (std::int64_t{value} << kShiftFrom16)
                                                   : (std::int64_t{value} >> -kShiftFrom16);
    return static_cast<Stored>(shifted + kBias);
  }
  static Wide widen(Stored value) { return static_cast<Wide>(Wide{value} - kBias); }
  static Wide interpolate(Wide from, Wide to, std::uint32_t fraction) {
    return static_cast<Wide>(
        from +
        ((static_cast<std::int64_t>(to) - from) * std::int64_t{fraction} >> kInterpolationBits));
  }
  static Stored narrow(Wide sum) {
    return static_cast<Stored>(std::clamp(sum, kLowest, kHighest) + kBias);
  }
};

using Unsigned8Traits = IntegerTraits<std::uint8_t, std::int32_t, -8, 128>;
using Signed8Traits = IntegerTraits<std::int8_t, std::int32_t, -8, 0>;
using Signed16Traits = IntegerTraits<std::int16_t, std::int32_t, 0, 0>;
using Signed32Traits = IntegerTraits<std::int32_t, std::int64_t, 16, 0>;

struct Float32Traits {
  using Stored = float;
  using Wide = double;
  static Stored from_16_bit(std::int32_t value) { return static_cast<float>(value) / 32768.0f; }
  static Wide widen(Stored value) { return value; }
  static Wide interpolate(Wide from, Wide to, std::uint32_t fraction) {
    return from + (to - from) * (fraction * (1.0 / (1 << kInterpolationBits)));
  }
  static Stored narrow(Wide sum) { return static_cast<float>(std::clamp(sum, -1.0, 1.0)); }
};

// The source's samples as signed 16-bit values, frame by frame, converted once to the output's
// channel layout: a mono sound is centred (the same value on the front left and right, silence
// on any further channel); a sound of several channels keeps each one the output has and drops
// the rest; a mono output takes the average of all of them.
template <class Traits>
void convert_samples(const PcmSound& source, std::size_t frames, const AudioFormat& format,
                     MixerSound::Samples& samples) {
  const auto source_channels = static_cast<std::size_t>(source.channels);
  const auto read = [&](std::size_t frame, std::size_t channel) -> std::int32_t {
    const std::size_t index = frame * source_channels + channel;
    if (source.bits_per_sample == 8) return (std::int32_t{source.bytes[index]} - 128) * 256;
    const auto low = source.bytes[index * 2];
    const auto high = source.bytes[index * 2 + 1];
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  };
  const auto channels = static_cast<std::size_t>(format.channels);
  auto& stored = samples.emplace<std::vector<typename Traits::Stored>>(frames * channels,
                                                                       Traits::from_16_bit(0));
  for (std::size_t frame = 0; frame < frames; ++frame) {
    typename Traits::Stored* out = stored.data() + frame * channels;
    if (channels == 1) {
      std::int32_t total = 0;
      for (std::size_t channel = 0; channel < source_channels; ++channel)
        total += read(frame, channel);
      out[0] = Traits::from_16_bit(total / static_cast<std::int32_t>(source_channels));
    } else if (source_channels == 1) {
      out[0] = out[1] = Traits::from_16_bit(read(frame, 0));
    } else {
      for (std::size_t channel = 0; channel < std::min(channels, source_channels); ++channel) {
        out[channel] = Traits::from_16_bit(read(frame, channel));
      }
    }
  }
}

template <class Traits>
void write_output(const typename Traits::Wide* sum, std::size_t count, std::byte* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const typename Traits::Stored value = Traits::narrow(sum[i]);
    std::memcpy(out + i * sizeof value, &value, sizeof value);
  }
}

template <class Traits>
auto& sum_buffer(std::vector<std::int32_t>& narrow, std::vector<std::int64_t>& wide,
                 std::vector<double>& floating) {
  if constexpr (std::is_same_v<typename Traits::Wide, std::int32_t>) {
    return narrow;
  } else if constexpr (std::is_same_v<typename Traits::Wide, std::int64_t>) {
    return wide;
  } else {
    return floating;
  }
}

}  // namespace

std::span<const std::byte> MixerSound::bytes() const {
  return std::visit([](const auto& stored) { return std::as_bytes(std::span(stored)); }, samples_);
}

Mixer::Mixer() : slots_(std::make_unique<VoiceSlot[]>(kVoiceCapacity)) {}

Mixer::~Mixer() = default;

void Mixer::configure(const AudioFormat& format) {
  release_all_voices();
  format_ = format;
  configured_ = format.frequency > 0 && format.channels > 0;
  const std::size_t values =
      configured_ ? kChunkFrames * static_cast<std::size_t>(format.channels) : 0;
  sum_narrow_.assign(format.sample_format == SampleFormat::Unsigned8 ||
                             format.sample_format == SampleFormat::Signed8 ||
                             format.sample_format == SampleFormat::Signed16
                         ? values
                         : 0,
                     0);
  sum_wide_.assign(format.sample_format == SampleFormat::Signed32 ? values : 0, 0);
  sum_float_.assign(format.sample_format == SampleFormat::Float32 ? values : 0, 0.0);
}

std::shared_ptr<const MixerSound> Mixer::load(const PcmSound& source) const {
  const bool supported = configured_ && source.frequency > 0 && source.channels > 0 &&
                         (source.bits_per_sample == 8 || source.bits_per_sample == 16);
  if (!supported) return nullptr;
  auto sound = std::make_shared<MixerSound>();
  const auto bytes_per_frame =
      static_cast<std::size_t>(source.channels * source.bits_per_sample / 8);
  sound->frames_ = source.bytes.size() / bytes_per_frame;
  sound->frequency_ = source.frequency;
  // The sound's rate as a step through its frames for every output frame, rounded to the
  // nearest 2^-32 frame: the error stays below a sample over a day of sound.
  const std::uint64_t numerator = std::uint64_t(source.frequency) << kFractionBits;
  const auto output_rate = static_cast<std::uint64_t>(format_.frequency);
  sound->step_ = (numerator + output_rate / 2) / output_rate;
  switch (format_.sample_format) {
    case SampleFormat::Unsigned8:
      convert_samples<Unsigned8Traits>(source, sound->frames_, format_, sound->samples_);
      break;
    case SampleFormat::Signed8:
      convert_samples<Signed8Traits>(source, sound->frames_, format_, sound->samples_);
      break;
    case SampleFormat::Signed16:
      convert_samples<Signed16Traits>(source, sound->frames_, format_, sound->samples_);
      break;
    case SampleFormat::Signed32:
      convert_samples<Signed32Traits>(source, sound->frames_, format_, sound->samples_);
      break;
    case SampleFormat::Float32:
      convert_samples<Float32Traits>(source, sound->frames_, format_, sound->samples_);
      break;
  }
  return sound;
}

std::optional<VoiceId> Mixer::create_voice(std::shared_ptr<const MixerSound> sound) {
  if (sound == nullptr) return std::nullopt;
  for (std::uint32_t index = 0; index < kVoiceCapacity; ++index) {
    VoiceSlot& slot = slots_[index];
    if (slot.owner != nullptr) continue;
    // The output's thread does not look at an unpublished slot, so its fields can be reset
    // here; storing the sound with release order publishes them.
    slot.command.store(0, std::memory_order_relaxed);
    slot.begun_generation.store(0, std::memory_order_relaxed);
    slot.ended_generation.store(0, std::memory_order_relaxed);
    slot.published_position.store(0, std::memory_order_relaxed);
    slot.seen_generation = 0;
    slot.position = 0;
    slot.silent = true;
    slot.owner = std::move(sound);
    slot.sound.store(slot.owner.get(), std::memory_order_release);
    if (index >= slot_limit_.load(std::memory_order_relaxed)) {
      slot_limit_.store(index + 1, std::memory_order_release);
    }
    ++voice_count_;
    return VoiceId{index};
  }
  return std::nullopt;
}

void Mixer::release_voice(VoiceId voice) {
  VoiceSlot& slot = slots_[static_cast<std::uint32_t>(voice)];
  if (slot.owner == nullptr) return;
  slot.sound.store(nullptr, std::memory_order_release);
  slot.owner.reset();
  --voice_count_;
}

void Mixer::release_all_voices() {
  const std::uint32_t limit = slot_limit_.load(std::memory_order_relaxed);
  for (std::uint32_t index = 0; index < limit; ++index) release_voice(VoiceId{index});
  slot_limit_.store(0, std::memory_order_release);
}

void Mixer::start_voice(VoiceId voice, Playback playback) {
  VoiceSlot& slot = slots_[static_cast<std::uint32_t>(voice)];
  const std::uint32_t generation =
      (slot.command.load(std::memory_order_relaxed) >> VoiceSlot::kGenerationShift) + 1;
  const std::uint32_t looped = playback == Playback::Looped ? VoiceSlot::kLooped : 0;
  slot.command.store((generation << VoiceSlot::kGenerationShift) | looped | VoiceSlot::kRunning,
                     std::memory_order_release);
}

void Mixer::stop_voice(VoiceId voice) {
  VoiceSlot& slot = slots_[static_cast<std::uint32_t>(voice)];
  const std::uint32_t generation =
      (slot.command.load(std::memory_order_relaxed) >> VoiceSlot::kGenerationShift) + 1;
  slot.command.store(generation << VoiceSlot::kGenerationShift, std::memory_order_release);
}

bool Mixer::voice_playing(VoiceId voice) const {
  const VoiceSlot& slot = slots_[static_cast<std::uint32_t>(voice)];
  const std::uint32_t command = slot.command.load(std::memory_order_acquire);
  if ((command & VoiceSlot::kRunning) == 0) return false;
  return slot.ended_generation.load(std::memory_order_acquire) !=
         command >> VoiceSlot::kGenerationShift;
}

std::size_t Mixer::voice_position(VoiceId voice) const {
  const VoiceSlot& slot = slots_[static_cast<std::uint32_t>(voice)];
  const std::uint32_t generation =
      slot.command.load(std::memory_order_acquire) >> VoiceSlot::kGenerationShift;
  // A start the output has not taken over yet begins at the first frame.
  if (slot.begun_generation.load(std::memory_order_acquire) != generation) return 0;
  const std::uint64_t position = slot.published_position.load(std::memory_order_relaxed);
  return static_cast<std::size_t>(position >> kFractionBits);
}

const MixerSound* Mixer::voice_sound(VoiceId voice) const {
  return slots_[static_cast<std::uint32_t>(voice)].owner.get();
}

void Mixer::mix(std::span<std::byte> output) noexcept {
  if (!configured_) {
    std::fill(output.begin(), output.end(), std::byte{0});
    return;
  }
  switch (format_.sample_format) {
    case SampleFormat::Unsigned8:
      mix_as<Unsigned8Traits>(output);
      return;
    case SampleFormat::Signed8:
      mix_as<Signed8Traits>(output);
      return;
    case SampleFormat::Signed16:
      mix_as<Signed16Traits>(output);
      return;
    case SampleFormat::Signed32:
      mix_as<Signed32Traits>(output);
      return;
    case SampleFormat::Float32:
      mix_as<Float32Traits>(output);
      return;
  }
}

template <class Traits>
void Mixer::mix_as(std::span<std::byte> output) noexcept {
  const auto bytes_per_frame = static_cast<std::size_t>(format_.bytes_per_frame());
  const auto channels = static_cast<std::size_t>(format_.channels);
  const std::size_t frames = output.size() / bytes_per_frame;
  std::fill(output.begin() + static_cast<std::ptrdiff_t>(frames * bytes_per_frame), output.end(),
            std::byte{0});
  auto& sum = sum_buffer<Traits>(sum_narrow_, sum_wide_, sum_float_);
  const bool muted = muted_.load(std::memory_order_relaxed);
  for (std::size_t done = 0; done < frames; done += kChunkFrames) {
    const std::size_t chunk = std::min(kChunkFrames, frames - done);
    std::fill_n(sum.data(), chunk * channels, typename Traits::Wide{});
    mix_chunk<Traits>(sum.data(), chunk, muted);
    write_output<Traits>(sum.data(), chunk * channels, output.data() + done * bytes_per_frame);
  }
}

// Adds every playing voice to `sum` (all zero on entry) and advances it by `frames`. A muted
// chunk adds nothing but advances every voice exactly as far, so unmuting resumes each sound
// where it would have been.
template <class Traits>
void Mixer::mix_chunk(typename Traits::Wide* sum, std::size_t frames, bool muted) noexcept {
  using Wide = typename Traits::Wide;
  const auto channels = static_cast<std::size_t>(format_.channels);
  const std::uint32_t limit = slot_limit_.load(std::memory_order_acquire);
  for (std::uint32_t index = 0; index < limit; ++index) {
    VoiceSlot& slot = slots_[index];
    const MixerSound* sound = slot.sound.load(std::memory_order_acquire);
    if (sound == nullptr) continue;
    const std::uint32_t command = slot.command.load(std::memory_order_acquire);
    const std::uint32_t generation = command >> VoiceSlot::kGenerationShift;
    if (generation != slot.seen_generation) {
      slot.seen_generation = generation;
      slot.position = 0;
      slot.silent = (command & VoiceSlot::kRunning) == 0;
      slot.published_position.store(0, std::memory_order_relaxed);
      slot.begun_generation.store(generation, std::memory_order_release);
    }
    if (slot.silent) continue;

    const bool looped = (command & VoiceSlot::kLooped) != 0;
    const std::size_t length = sound->frames();
    const std::uint64_t end = std::uint64_t{length} << kFractionBits;
    const std::uint64_t step = sound->step();
    std::uint64_t position = slot.position;
    bool ended = length == 0;
    if (!ended && muted) {
      position += step * frames;
      if (position >= end) {
        if (looped) {
          position %= end;
        } else {
          position = end;
          ended = true;
        }
      }
    } else if (!ended) {
      const auto& samples = std::get<std::vector<typename Traits::Stored>>(sound->samples_);
      const typename Traits::Stored* data = samples.data();
      Wide* out = sum;
      for (std::size_t frame = 0; frame < frames; ++frame) {
        if (position >= end) {
          if (!looped) {
            position = end;
            ended = true;
            break;
          }
          position %= end;
        }
        const auto at = static_cast<std::size_t>(position >> kFractionBits);
        const std::size_t next = at + 1 < length ? at + 1 : (looped ? 0 : at);
        const auto fraction =
            static_cast<std::uint32_t>(position >> (kFractionBits - kInterpolationBits)) &
            ((1u << kInterpolationBits) - 1);
        const typename Traits::Stored* here = data + at * channels;
        const typename Traits::Stored* after = data + next * channels;
        for (std::size_t channel = 0; channel < channels; ++channel) {
          *out++ += Traits::interpolate(Traits::widen(here[channel]), Traits::widen(after[channel]),
                                        fraction);
        }
        position += step;
      }
      // A sound that ends exactly at the chunk's last frame is over as well.
      if (!looped && position >= end) {
        position = end;
        ended = true;
      }
    }
    slot.position = position;
    slot.published_position.store(position, std::memory_order_relaxed);
    if (ended) {
      slot.silent = true;
      slot.ended_generation.store(generation, std::memory_order_release);
    }
  }
}

}  // namespace zarvel
