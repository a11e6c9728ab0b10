// The mixer on its own: conversion at load, exact playback and rate conversion, the single
// clamp of the sum, muting that keeps positions, and the hand-over between two threads.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/fake/fake_audio_output.h"

namespace zarvel {
namespace {

// Feeds small hand-made sounds to a Mixer and compares the decoded frames with values worked out
// by hand or taken from a second mixer. The order of calls is configure, load, create_voice,
// start_voice and then mix, which alone moves the voices forward. Sounds are mostly ramps, whose
// value changes with each frame, so a voice that is a frame early or late shows up as a wrong
// number. Except in the last test, mixing happens on the calling thread, so positions after each
// call are exact.
std::vector<std::uint8_t> ramp(std::size_t frames, std::uint8_t first = 1) {
  std::vector<std::uint8_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = static_cast<std::uint8_t>(first + i % 200);
  }
  return samples;
}

// The numbers after the frequency are one channel and 8 bits. A frequency other than the default
// gives voices of different speeds in one mix.
PcmSound mono_8_bit(const std::vector<std::uint8_t>& samples, int frequency = 22050) {
  return PcmSound{frequency, 1, 8, samples};
}

// The 16-bit value an unsigned 8-bit sample stands for.
double value_16(std::uint8_t sample) { return (sample - 128) * 256.0; }

// Returns frames times channels values, interleaved, in the units of the output's sample type.
// Each call moves the playing voices on by that many frames, so consecutive calls give consecutive
// stretches of sound and cannot be swapped or repeated freely.
std::vector<double> mix_values(Mixer& mixer, std::size_t frames) {
  std::vector<std::byte> bytes(frames * static_cast<std::size_t>(mixer.format().bytes_per_frame()));
  mixer.mix(bytes);
  return decode_samples(bytes, mixer.format().sample_format);
}

// Loads the sound anew on each call, so voices made here do not share samples. The loaded sound is
// a temporary; the voice's own reference keeps it alive after this returns.
VoiceId started_voice(Mixer& mixer, const PcmSound& pcm, Playback playback = Playback::Once) {
  const std::optional<VoiceId> voice = mixer.create_voice(mixer.load(pcm));
  // ASSERT_TRUE compiles only in functions returning void, and this one returns the voice.
  EXPECT_TRUE(voice.has_value());
  mixer.start_voice(*voice, playback);
  return *voice;
}

struct ConversionCase {
  AudioFormat format;
  std::vector<double> expected;  // decoded, frame after frame
};

TEST(MixerTest, ConvertsEightBitMonoOnceAtLoadToTheOutputsFormatAndLayout) {
  const std::vector<std::uint8_t> samples{0, 64, 128, 192, 255};
  // The expected values are (sample - 128) scaled to the output type. Sample 64 is -64 in 8 bits,
  // -64 * 256 = -16384 in 16 bits, -64 / 128 = -0.5 in floating point and -64 * 2^24 = -1073741824
  // in 32 bits. Unsigned 8-bit output is decoded around zero too, so it shares the signed numbers.
  const std::vector<ConversionCase> cases{
      {{48000, 2, SampleFormat::Signed16},
       {-32768, -32768, -16384, -16384, 0, 0, 16384, 16384, 32512, 32512}},
      {{44100, 2, SampleFormat::Float32},
       {-1, -1, -0.5, -0.5, 0, 0, 0.5, 0.5, 0.9921875, 0.9921875}},
      {{22050, 1, SampleFormat::Unsigned8}, {-128, -64, 0, 64, 127}},
      {{22050, 1, SampleFormat::Signed8}, {-128, -64, 0, 64, 127}},
      {{48000, 2, SampleFormat::Signed32},
       {-2147483648.0, -2147483648.0, -1073741824, -1073741824, 0, 0, 1073741824, 1073741824,
        2130706432, 2130706432}},
      // Centred: the front pair carries the sound, further channels are silent.
      {{48000, 4, SampleFormat::Signed16}, {-32768, -32768, 0, 0, -16384, -16384, 0, 0, 0, 0, 0, 0,
                                            16384,  16384,  0, 0, 32512,  32512,  0, 0}},
  };
  for (const ConversionCase& test : cases) {
    Mixer mixer;
    mixer.configure(test.format);
    const auto sound = mixer.load(mono_8_bit(samples));
    ASSERT_NE(sound, nullptr);
    // Still five frames at 22050 Hz, even for the 48,000 Hz outputs: the rate is converted while
    // mixing, not at load.
    EXPECT_EQ(sound->frames(), samples.size());
    EXPECT_EQ(sound->frequency(), 22050);
    EXPECT_EQ(decode_samples(sound->bytes(), test.format.sample_format), test.expected)
        << test.format.channels << " channels at " << test.format.frequency;
  }
}

TEST(MixerTest, SixteenBitStereoKeepsItsSidesOrIsAveragedForMono) {
  // Two frames: (1000, -3000) and (-32768, 32767), little-endian.
  const std::vector<std::uint8_t> bytes{0xE8, 0x03, 0x48, 0xF4, 0x00, 0x80, 0xFF, 0x7F};
  const PcmSound stereo{44100, 2, 16, bytes};
  Mixer mixer;
  mixer.configure({44100, 2, SampleFormat::Signed16});
  EXPECT_EQ(decode_samples(mixer.load(stereo)->bytes(), SampleFormat::Signed16),
            (std::vector<double>{1000, -3000, -32768, 32767}));
  // Configuring again changes what later loads produce. The mono values are the averages: (1000 -
  // 3000) / 2 = -1000, and (-32768 + 32767) / 2 = -0.5, which has to come out as 0 and not be
  // rounded down to -1.
  mixer.configure({44100, 1, SampleFormat::Signed16});
  EXPECT_EQ(decode_samples(mixer.load(stereo)->bytes(), SampleFormat::Signed16),
            (std::vector<double>{-1000, 0}));
}

TEST(MixerTest, RefusesWhatItCannotConvert) {
  const std::vector<std::uint8_t> samples(8, 128);
  Mixer mixer;
  // Without a format there is nothing to convert to, so even a valid sound is refused until
  // configure has been called.
  EXPECT_EQ(mixer.load(mono_8_bit(samples)), nullptr) << "not configured";
  mixer.configure({48000, 2, SampleFormat::Float32});
  // 24 bits, a frequency of 0 and no channels are each refused with a null sound; nothing is
  // thrown.
  EXPECT_EQ(mixer.load(PcmSound{22050, 1, 24, samples}), nullptr);
  EXPECT_EQ(mixer.load(PcmSound{0, 1, 8, samples}), nullptr);
  EXPECT_EQ(mixer.load(PcmSound{22050, 0, 8, samples}), nullptr);
}

TEST(MixerTest, AtTheSoundsOwnRateAVoicePlaysItsSamplesExactlyOnceThenStops) {
  Mixer mixer;
  mixer.configure({22050, 2, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples = ramp(700);
  const VoiceId voice = started_voice(mixer, mono_8_bit(samples));
  EXPECT_TRUE(mixer.voice_playing(voice)) << "playing from the start call on";
  EXPECT_EQ(mixer.voice_position(voice), 0u);

  // Mixed in pieces that do not line up with the sound's end or the mixer's chunks.
  std::vector<double> out = mix_values(mixer, 699);
  EXPECT_TRUE(mixer.voice_playing(voice));
  EXPECT_EQ(mixer.voice_position(voice), 699u);
  const std::vector<double> rest = mix_values(mixer, 300);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_FALSE(mixer.voice_playing(voice));

  for (std::size_t frame = 0; frame < 999; ++frame) {
    const double expected = frame < samples.size() ? value_16(samples[frame]) : 0.0;
    ASSERT_EQ(out[frame * 2], expected) << "frame " << frame;
    ASSERT_EQ(out[frame * 2 + 1], expected) << "frame " << frame;
  }
}

TEST(MixerTest, AVoiceEndingOnTheLastFrameOfAMixIsOverAtOnce) {
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples = ramp(Mixer::kChunkFrames);
  const VoiceId voice = started_voice(mixer, mono_8_bit(samples));
  mix_values(mixer, Mixer::kChunkFrames);
  // The end has to be found within the mix that plays the last sample, not at the start of the
  // next one. The position then stays at the sound's length; only a stop or a new start rewinds
  // it.
  EXPECT_FALSE(mixer.voice_playing(voice));
  EXPECT_EQ(mixer.voice_position(voice), samples.size());
}

TEST(MixerTest, DoublingTheRateInterpolatesBetweenNeighbouringSamples) {
  Mixer mixer;
  mixer.configure({44100, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples{10, 20, 60, 250, 0};
  const VoiceId voice = started_voice(mixer, mono_8_bit(samples));
  const std::vector<double> out = mix_values(mixer, 12);
  // At twice the rate each output frame advances half a sample, so every second value is a
  // midpoint: samples 10 and 20 are -30208 and -27648, with -28928 between them. After the last
  // sample there is no neighbour, so it is held for its second half frame instead of fading
  // towards silence. Five samples therefore fill ten frames, and zeros follow.
  const std::vector<double> expected{value_16(10),
                                     (value_16(10) + value_16(20)) / 2,
                                     value_16(20),
                                     (value_16(20) + value_16(60)) / 2,
                                     value_16(60),
                                     (value_16(60) + value_16(250)) / 2,
                                     value_16(250),
                                     (value_16(250) + value_16(0)) / 2,
                                     value_16(0),
                                     value_16(0),
                                     0,
                                     0};
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(mixer.voice_playing(voice));
}

TEST(MixerTest, AVoiceLastsItsLengthAtTheOutputsRate) {
  struct RateCase {
    int output_rate;
    std::size_t output_frames;  // ceil(frames * output rate / 22050)
  };
  // One second of sound, so the expected length in frames equals the output rate.
  const std::vector<std::uint8_t> samples = ramp(22050);
  for (const RateCase test : {RateCase{48000, 48000}, RateCase{44100, 44100},
                              RateCase{11025, 11025}, RateCase{96000, 96000}}) {
    Mixer mixer;
    mixer.configure({test.output_rate, 2, SampleFormat::Float32});
    const VoiceId voice = started_voice(mixer, mono_8_bit(samples));
    // At 48,000 Hz a voice advances 22050 / 48000 = 0.459375 samples a frame, which has no exact
    // binary form. After 47,999 frames it stands near 22049.54 and still plays; one more frame
    // reaches 22050. Rounding errors that added up over the second would end it a frame early or
    // late.
    mix_values(mixer, test.output_frames - 1);
    EXPECT_TRUE(mixer.voice_playing(voice)) << test.output_rate;
    mix_values(mixer, 1);
    EXPECT_FALSE(mixer.voice_playing(voice)) << test.output_rate;
  }
}

// The limits are in the units decode_samples returns, so unsigned 8-bit output has the same pair
// as signed.
struct ClampCase {
  SampleFormat format;
  double highest;
  double lowest;
};

TEST(MixerTest, TheSumOfManyLoudVoicesClampsInsteadOfWrapping) {
  const std::vector<std::uint8_t> loud(16, 255);
  const std::vector<std::uint8_t> quiet(16, 0);
  for (const ClampCase test :
       {ClampCase{SampleFormat::Signed16, 32767, -32768},
        ClampCase{SampleFormat::Float32, 1.0, -1.0}, ClampCase{SampleFormat::Unsigned8, 127, -128},
        ClampCase{SampleFormat::Signed8, 127, -128},
        ClampCase{SampleFormat::Signed32, 2147483647.0, -2147483648.0}}) {
    // Despite its name, quiet is not silence: sample 0 is the full negative swing, which drives
    // the sum to the lower limit as 255 drives it to the upper.
    for (const auto* samples : {&loud, &quiet}) {
      Mixer mixer;
      mixer.configure({22050, 2, test.format});
      // 300 voices at full scale: a sum far beyond what any sample type holds.
      for (int i = 0; i < 300; ++i) started_voice(mixer, mono_8_bit(*samples));
      const double expected = samples == &loud ? test.highest : test.lowest;
      for (const double value : mix_values(mixer, 16)) {
        ASSERT_EQ(value, expected) << "format " << static_cast<int>(test.format);
      }
    }
  }
}

TEST(MixerTest, VoicesAreClampedOnlyOnceAfterTheWholeSum) {
  // +32512 +32512 -32768: clipping after each voice would give -1, the whole sum is 32256.
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> loud(4, 255);
  const std::vector<std::uint8_t> low(4, 0);
  started_voice(mixer, mono_8_bit(loud));
  started_voice(mixer, mono_8_bit(loud));
  // The low voice has to come last. Started first, it would keep each partial sum in range,
  // -32768, -256, 32256, and clamping after each voice would give the right answer too.
  started_voice(mixer, mono_8_bit(low));
  EXPECT_EQ(mix_values(mixer, 4), (std::vector<double>(4, 32256)));
}

TEST(MixerTest, MutedVoicesGoOnAdvancingAndResumeWhereTheyWouldBe) {
  // The first rate steps by whole samples, the second by fractions, where a muted voice must keep
  // its fractional position as well.
  for (const int output_rate : {22050, 48000}) {
    Mixer reference;
    reference.configure({output_rate, 2, SampleFormat::Signed16});
    Mixer muted;
    muted.configure({output_rate, 2, SampleFormat::Signed16});
    const std::vector<std::uint8_t> samples = ramp(2000);
    const VoiceId reference_voice = started_voice(reference, mono_8_bit(samples));
    const VoiceId muted_voice = started_voice(muted, mono_8_bit(samples));

    mix_values(reference, 100);
    mix_values(muted, 100);
    muted.set_muted(Muting::Muted);
    const std::vector<double> silence = mix_values(muted, 1300);
    const std::vector<double> heard = mix_values(reference, 1300);
    EXPECT_EQ(silence, std::vector<double>(silence.size(), 0.0));
    // Makes sure that the unmuted mixer really played something in this stretch, so the silence
    // above comes from muting.
    EXPECT_NE(heard, silence);
    EXPECT_EQ(muted.voice_position(muted_voice), reference.voice_position(reference_voice));

    muted.set_muted(Muting::Audible);
    // At 48,000 Hz the voices stand at sample 1400 * 0.459375 = 643.125, so an exact match also
    // needs the fraction. The 2000 samples last 4354 frames there, and 100 + 1300 + 3000 = 4400
    // frames run past the end in both mixers.
    EXPECT_EQ(mix_values(muted, 3000), mix_values(reference, 3000)) << output_rate;
    EXPECT_FALSE(muted.voice_playing(muted_voice));
  }
}

TEST(MixerTest, AVoiceMutedPastItsEndHasEnded) {
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples = ramp(100);
  // Muted before the voice exists: muting belongs to the mixer, and a voice started under it is
  // silent but still counts its frames.
  mixer.set_muted(Muting::Muted);
  const VoiceId voice = started_voice(mixer, mono_8_bit(samples));
  mix_values(mixer, 99);
  EXPECT_TRUE(mixer.voice_playing(voice));
  mix_values(mixer, 1);
  EXPECT_FALSE(mixer.voice_playing(voice));
}

TEST(MixerTest, StartingAPlayingVoiceRestartsItFromTheFirstFrameAlone) {
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> first = ramp(500, 1);
  const std::vector<std::uint8_t> second(500, 130);
  const VoiceId restarted = started_voice(mixer, mono_8_bit(first));
  const VoiceId other = started_voice(mixer, mono_8_bit(second));
  mix_values(mixer, 300);
  mixer.start_voice(restarted, Playback::Once);
  EXPECT_EQ(mixer.voice_position(restarted), 0u) << "before the output has taken the start";
  const std::vector<double> out = mix_values(mixer, 3);
  for (std::size_t frame = 0; frame < 3; ++frame) {
    // The other voice adds a constant 512, so the first frame is -32512 + 512 = -32000. The sums
    // stay within 16 bits, and no clamp can hide a wrong start.
    EXPECT_EQ(out[frame], value_16(first[frame]) + value_16(130));
  }
  // 300 + 3 frames: the restart left the other voice's position alone.
  EXPECT_EQ(mixer.voice_position(other), 303u);
}

TEST(MixerTest, AStoppedVoiceIsSilentAndRewound) {
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples = ramp(500);
  const VoiceId voice = started_voice(mixer, mono_8_bit(samples));
  mix_values(mixer, 200);
  mixer.stop_voice(voice);
  EXPECT_FALSE(mixer.voice_playing(voice));
  // Sample 200 of the ramp is 1, close to the negative limit, so a voice that went on from where
  // it was stopped would be heard here.
  EXPECT_EQ(mix_values(mixer, 10), std::vector<double>(10, 0.0));
  EXPECT_EQ(mixer.voice_position(voice), 0u);
}

TEST(MixerTest, ALoopedVoiceWrapsAroundAndNeverEnds) {
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples{40, 80, 120};
  const VoiceId voice = started_voice(mixer, mono_8_bit(samples), Playback::Looped);
  // Eight frames of a three-sample loop wrap twice within one call: 0, 1, 2, 0, 1, 2, 0, 1.
  const std::vector<double> out = mix_values(mixer, 8);
  std::vector<double> expected;
  for (std::size_t frame = 0; frame < 8; ++frame) expected.push_back(value_16(samples[frame % 3]));
  EXPECT_EQ(out, expected);
  mixer.set_muted(Muting::Muted);
  // The muted path has to wrap as well: far more frames than the loop is long, yet the voice must
  // neither end nor lose its place.
  mix_values(mixer, 1000);
  EXPECT_TRUE(mixer.voice_playing(voice));
  mixer.set_muted(Muting::Audible);
  // 1008 frames played: the loop stands at frame 1008 mod 3 = 0.
  EXPECT_EQ(mix_values(mixer, 1), std::vector<double>{value_16(40)});
}

TEST(MixerTest, OneLongMixEqualsManyShortOnes) {
  const std::vector<std::uint8_t> samples = ramp(3000);
  Mixer whole;
  Mixer pieces;
  for (Mixer* mixer : {&whole, &pieces}) {
    mixer->configure({48000, 2, SampleFormat::Float32});
    started_voice(*mixer, mono_8_bit(samples));
    // A second voice at 11025 Hz advances half as fast as the first, so the two carry different
    // fractions across each cut.
    started_voice(*mixer, mono_8_bit(samples, 11025));
  }
  const std::vector<double> long_mix = mix_values(whole, 3 * Mixer::kChunkFrames + 7);
  std::vector<double> short_mixes;
  // These sizes must add up to the long mix: 1 + 511 + 64 + 962 + 5 = 1543 = 3 * 512 + 7, with
  // kChunkFrames at 512. If that constant changes, they have to change with it. The cuts fall
  // after frames 1, 512, 576 and 1538, one of them on a chunk boundary and the others inside
  // chunks.
  for (const std::size_t frames : {1u, 511u, 64u, 962u, 5u}) {
    const std::vector<double> piece = mix_values(pieces, frames);
    short_mixes.insert(short_mixes.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(long_mix, short_mixes);
}

TEST(MixerTest, VoicesShareTheirSoundAndRunOutAtCapacity) {
  Mixer mixer;
  mixer.configure({22050, 1, SampleFormat::Signed16});
  const std::vector<std::uint8_t> samples = ramp(10);
  const auto sound = mixer.load(mono_8_bit(samples));
  std::vector<VoiceId> voices;
  for (std::size_t i = 0; i < Mixer::kVoiceCapacity; ++i) {
    const std::optional<VoiceId> voice = mixer.create_voice(sound);
    ASSERT_TRUE(voice.has_value()) << i;
    EXPECT_EQ(mixer.voice_sound(*voice), sound.get());
    voices.push_back(*voice);
  }
  // One reference for each voice and one for the local variable: the mixer itself keeps none, so a
  // sound lives as long as its voices and its loader hold it.
  EXPECT_EQ(sound.use_count(), static_cast<long>(Mixer::kVoiceCapacity) + 1);
  EXPECT_FALSE(mixer.create_voice(sound).has_value());
  mixer.release_voice(voices[7]);
  // With all other voices taken, the released one is the only one free, so its id is handed out
  // again. An id kept after release may therefore come to mean a different voice.
  EXPECT_EQ(mixer.create_voice(sound), voices[7]);
  mixer.release_all_voices();
  EXPECT_EQ(mixer.voice_count(), 0u);
  EXPECT_EQ(sound.use_count(), 1);
}

TEST(MixerTest, UnconfiguredItMixesSilence) {
  Mixer mixer;
  // Filled with a nonzero pattern, so bytes that mix left untouched would fail the comparison with
  // zero.
  std::vector<std::byte> bytes(64, std::byte{0x55});
  mixer.mix(bytes);
  EXPECT_EQ(bytes, std::vector<std::byte>(64, std::byte{0}));
}

// The main thread starts and asks about voices while another thread mixes without pause, as
// the output's thread does: every start is seen as playing at once, and each runs to its end.
TEST(MixerTest, StartsFromTheMainThreadReachAMixerRunningOnAnotherThread) {
  Mixer mixer;
  mixer.configure({48000, 2, SampleFormat::Float32});
  const std::vector<std::uint8_t> samples = ramp(64);
  const auto sound = mixer.load(mono_8_bit(samples));
  std::vector<VoiceId> voices;
  for (int i = 0; i < 16; ++i) voices.push_back(*mixer.create_voice(sound));

  std::atomic<bool> running{true};
  std::thread output([&] {
    // 256 frames of two channels with 4-byte samples, 8 bytes a frame. The buffer is made once and
    // mixed into again and again.
    std::vector<std::byte> buffer(256 * 8);
    while (running.load()) mixer.mix(buffer);
  });
  int ended = 0;
  for (int round = 0; round < 500; ++round) {
    // 500 rounds over 16 voices start each of them 31 or 32 times, so most starts reuse a voice
    // that has already run to its end.
    const VoiceId voice = voices[static_cast<std::size_t>(round) % voices.size()];
    mixer.start_voice(voice, Playback::Once);
    ASSERT_TRUE(mixer.voice_playing(voice)) << round;
    // A voice that never ends costs this round five seconds and is missing from the count below,
    // instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer.voice_playing(voice) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!mixer.voice_playing(voice)) {
      ++ended;
      EXPECT_EQ(mixer.voice_position(voice), samples.size());
    }
  }
  // The thread uses the mixer and the flag by reference, so it has to be told to stop and be
  // joined before they go out of scope.
  running.store(false);
  output.join();
  EXPECT_EQ(ended, 500);
}

}  // namespace
}  // namespace zarvel
