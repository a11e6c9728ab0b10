// The SDL sound output for real, through SDL's disk driver, which writes everything the
// device plays to a file: the format it opens in, silence before a sound, the sound's exact
// samples after it, muting, a driver that cannot start, and SDL's own variables asking for
// formats that would hang SDL's audio thread.
#include <SDL.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "sound/mixer.h"

namespace zarvel {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The disk driver writing, unpaced, to a file of this test's own.
class DiskAudioTest : public ::testing::Test {
 protected:
  DiskAudioTest()
      : capture_(std::filesystem::path(::testing::TempDir()) /
                 ("zarvel_audio_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw")),
        driver_("SDL_AUDIODRIVER", "disk"),
        file_("SDL_DISKAUDIOFILE", capture_.c_str()),
        delay_("SDL_DISKAUDIODELAY", "0"),
        frequency_("SDL_AUDIO_FREQUENCY", nullptr),
        format_("SDL_AUDIO_FORMAT", nullptr),
        channels_("SDL_AUDIO_CHANNELS", nullptr),
        samples_("SDL_AUDIO_SAMPLES", nullptr) {}
  ~DiskAudioTest() override { std::filesystem::remove(capture_); }

  // Lets the device write some silence first, so the capture shows what came before the sound.
  void let_silence_out() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(capture_) || std::filesystem::file_size(capture_) < 16384)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  static void wait_for_end(const Mixer& mixer, VoiceId voice) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.voice_playing(voice) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<double> captured(SampleFormat format) const {
    std::ifstream in(capture_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const auto size = static_cast<std::size_t>(bytes_per_sample(format));
    std::vector<double> values(bytes.size() / size);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const char* at = bytes.data() + i * size;
      if (format == SampleFormat::Signed16) {
        std::int16_t value = 0;
        std::memcpy(&value, at, size);
        values[i] = value;
      } else if (format == SampleFormat::Float32) {
        float value = 0;
        std::memcpy(&value, at, size);
        values[i] = value;
      } else if (format == SampleFormat::Unsigned8) {
        values[i] = static_cast<unsigned char>(*at) - 128;
      } else {
        ADD_FAILURE() << "no decoder for this format in the test";
      }
    }
    return values;
  }

  std::filesystem::path capture_;

 private:
  ScopedEnvironment driver_;
  ScopedEnvironment file_;
  ScopedEnvironment delay_;
  ScopedEnvironment frequency_;
  ScopedEnvironment format_;
  ScopedEnvironment channels_;
  ScopedEnvironment samples_;
};

std::vector<std::uint8_t> drum_like(std::size_t frames) {
  std::vector<std::uint8_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    // A decaying buzz that never passes through the silent 128.
    const int swing = static_cast<int>(100 * (frames - i) / frames) + 3;
    samples[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 128 + swing : 128 - swing);
  }
  return samples;
}

// The index of the first sample that is not silence; the size when there is none.
std::size_t first_sound(const std::vector<double>& values) {
  std::size_t index = 0;
  while (index < values.size() && values[index] == 0.0) ++index;
  return index;
}

TEST_F(DiskAudioTest, AKnownSoundReachesTheOutputSampleForSampleAfterSilence) {
  const AudioFormat requested{22050, 2, SampleFormat::Signed16};
  const std::unique_ptr<AudioOutput> output = make_sdl_audio_output(requested);
  Mixer mixer;
  const AudioOpening opening = output->open(mixer);
  ASSERT_EQ(opening.result, OpenResult::Opened) << SDL_GetError();
  EXPECT_EQ(opening.format, requested);
  EXPECT_EQ(opening.buffer_frames, 256) << "about 10 ms";
  mixer.configure(opening.format);
  const std::vector<std::uint8_t> samples = drum_like(3000);
  const VoiceId voice = *mixer.create_voice(mixer.load(PcmSound{22050, 1, 8, samples}));
  output->start();
  let_silence_out();
  mixer.start_voice(voice, Playback::Once);
  wait_for_end(mixer, voice);
  ASSERT_FALSE(mixer.voice_playing(voice));
  output->close();

  const std::vector<double> values = captured(SampleFormat::Signed16);
  const std::size_t start = first_sound(values);
  ASSERT_GE(start, 16384u / 2) << "silence before the sound";
  ASSERT_EQ(start % 2, 0u) << "a whole frame";
  ASSERT_GE(values.size(), start + samples.size() * 2);
  for (std::size_t frame = 0; frame < samples.size(); ++frame) {
    const double expected = (samples[frame] - 128) * 256.0;
    ASSERT_EQ(values[start + frame * 2], expected) << "frame " << frame;
    ASSERT_EQ(values[start + frame * 2 + 1], expected) << "frame " << frame;
  }
  for (std::size_t i = start + samples.size() * 2; i < values.size(); ++i) {
    ASSERT_EQ(values[i], 0.0) << "silence after the sound, sample " << i;
  }
}

TEST_F(DiskAudioTest, InItsOwnFormatTheOutputPlaysWhatTheMixerMakesOfTheSound) {
  const std::unique_ptr<AudioOutput> output = make_sdl_audio_output();
  Mixer mixer;
  const AudioOpening opening = output->open(mixer);
  ASSERT_EQ(opening.result, OpenResult::Opened) << SDL_GetError();
  // The disk driver has no format of its own to tell, so the output asks for the usual one.
  EXPECT_EQ(opening.format, (AudioFormat{48000, 2, SampleFormat::Float32}));
  EXPECT_EQ(opening.buffer_frames, 512) << "about 10 ms";
  mixer.configure(opening.format);
  const std::vector<std::uint8_t> samples = drum_like(2205);
  const PcmSound pcm{22050, 1, 8, samples};
  const VoiceId voice = *mixer.create_voice(mixer.load(pcm));
  output->start();
  let_silence_out();
  mixer.start_voice(voice, Playback::Once);
  wait_for_end(mixer, voice);
  output->close();

  // The same sound mixed off-line by a mixer of the same format.
  Mixer reference;
  reference.configure(opening.format);
  const VoiceId reference_voice = *reference.create_voice(reference.load(pcm));
  reference.start_voice(reference_voice, Playback::Once);
  std::vector<float> expected(4800 * 2);
  reference.mix(std::as_writable_bytes(std::span(expected)));
  ASSERT_FALSE(reference.voice_playing(reference_voice)) << "0.1 s of sound fits in 4800 frames";

  const std::vector<double> values = captured(SampleFormat::Float32);
  const std::size_t start = first_sound(values);
  ASSERT_LT(start, values.size());
  ASSERT_GE(values.size(), start + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(values[start + i], static_cast<double>(expected[i])) << "sample " << i;
  }
}

TEST_F(DiskAudioTest, SDLsOwnFormatVariablesChooseTheOutputsFormat) {
  const ScopedEnvironment frequency("SDL_AUDIO_FREQUENCY", "44100");
  const ScopedEnvironment format("SDL_AUDIO_FORMAT", "U8");
  const ScopedEnvironment channels("SDL_AUDIO_CHANNELS", "1");
  const std::unique_ptr<AudioOutput> output = make_sdl_audio_output();
  Mixer mixer;
  const AudioOpening opening = output->open(mixer);
  ASSERT_EQ(opening.result, OpenResult::Opened) << SDL_GetError();
  EXPECT_EQ(opening.format, (AudioFormat{44100, 1, SampleFormat::Unsigned8}));
  EXPECT_EQ(opening.buffer_frames, 512);
  output->close();
}

// Opens the output, lets it play a little and closes it, while a watch thread waits: a run
// that is not over within `limit` is a hang, which ends the test program (nothing can stop
// it). SDL is called from this thread only: SDL keeps per-thread state that it frees only for
// threads of its own and the main one. Returns the opening and how long it all took.
std::pair<AudioOpening, std::chrono::steady_clock::duration> open_play_close(
    std::chrono::seconds limit) {
  std::mutex mutex;
  std::condition_variable finished_changed;
  bool finished = false;
  std::thread watch([&] {
    std::unique_lock lock(mutex);
    if (!finished_changed.wait_for(lock, limit, [&] { return finished; })) {
      std::fprintf(stderr, "opening, playing and closing the output hung for %lld s\n",
                   static_cast<long long>(limit.count()));
      std::_Exit(1);
    }
  });
  const auto started = std::chrono::steady_clock::now();
  const std::unique_ptr<AudioOutput> output = make_sdl_audio_output();
  Mixer mixer;
  const AudioOpening opening = output->open(mixer);
  if (opening.result == OpenResult::Opened) {
    mixer.configure(opening.format);
    output->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  output->close();
  const auto took = std::chrono::steady_clock::now() - started;
  {
    const std::lock_guard lock(mutex);
    finished = true;
  }
  finished_changed.notify_one();
  watch.join();
  return {opening, took};
}

// SDL fills the fields of a request left at 0 from its own variables and trusts any number
// there: a rate of -5 or 1 made its audio thread sleep for weeks or minutes after a buffer and
// again when closing, which waits for that thread; 99,999,999 made the sleep 0, a busy loop;
// -1 channels became 255. Out of bounds the output is refused as no output; SDL's defaults
// (a variable of 0) and SDL_AUDIO_SAMPLES, which the output never leaves to SDL, change
// nothing. Either way opening, playing and closing take a moment, on both of SDL's
// drivers that pace themselves with such sleeps.
TEST_F(DiskAudioTest, SDLsVariablesOutOfBoundsMeanNoOutputAndNeverAHang) {
  struct Case {
    const char* variable;
    const char* value;
    std::optional<AudioFormat> format;  // empty: no output
    int buffer_frames;
  };
  constexpr AudioFormat kUsual{48000, 2, SampleFormat::Float32};
  const std::vector<Case> cases = {
      {"SDL_AUDIO_FREQUENCY", "-5", std::nullopt, 0},
      {"SDL_AUDIO_FREQUENCY", "0", kUsual, 512},
      {"SDL_AUDIO_FREQUENCY", "1", std::nullopt, 0},
      {"SDL_AUDIO_FREQUENCY", "7999", std::nullopt, 0},
      {"SDL_AUDIO_FREQUENCY", "8000", AudioFormat{8000, 2, SampleFormat::Float32}, 128},
      {"SDL_AUDIO_FREQUENCY", "384000", AudioFormat{384000, 2, SampleFormat::Float32}, 4096},
      {"SDL_AUDIO_FREQUENCY", "384001", std::nullopt, 0},
      {"SDL_AUDIO_FREQUENCY", "99999999", std::nullopt, 0},
      {"SDL_AUDIO_CHANNELS", "0", kUsual, 512},
      {"SDL_AUDIO_CHANNELS", "-1", std::nullopt, 0},
      {"SDL_AUDIO_CHANNELS", "8", AudioFormat{48000, 8, SampleFormat::Float32}, 512},
      {"SDL_AUDIO_CHANNELS", "9", std::nullopt, 0},
      {"SDL_AUDIO_CHANNELS", "200", std::nullopt, 0},
      {"SDL_AUDIO_SAMPLES", "0", kUsual, 512},
      {"SDL_AUDIO_SAMPLES", "1", kUsual, 512},
      {"SDL_AUDIO_SAMPLES", "-1", kUsual, 512},
  };
  for (const char* driver : {"disk", "dummy"}) {
    const ScopedEnvironment driver_choice("SDL_AUDIODRIVER", driver);
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(driver) + " driver, " + test.variable + "=" + test.value);
      const ScopedEnvironment variable(test.variable, test.value);
      const auto [opening, took] = open_play_close(std::chrono::seconds(5));
      if (test.format) {
        ASSERT_EQ(opening.result, OpenResult::Opened) << SDL_GetError();
        EXPECT_EQ(opening.format, *test.format);
        EXPECT_EQ(opening.buffer_frames, test.buffer_frames);
      } else {
        EXPECT_EQ(opening.result, OpenResult::NoOutput);
      }
      EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing is left initialised";
      EXPECT_LT(took, std::chrono::seconds(1));
    }
  }
}

// The disk driver pauses SDL_DISKAUDIODELAY milliseconds after each buffer, read as unsigned:
// -1 is seven weeks.
TEST_F(DiskAudioTest, ANegativeOrOverlongDiskDelayMeansNoOutput) {
  const std::vector<std::pair<const char*, OpenResult>> cases = {
      {"-1", OpenResult::NoOutput},
      {"1001", OpenResult::NoOutput},
      {"5", OpenResult::Opened},
  };
  for (const auto& [delay, result] : cases) {
    SCOPED_TRACE(std::string("SDL_DISKAUDIODELAY=") + delay);
    const ScopedEnvironment variable("SDL_DISKAUDIODELAY", delay);
    const auto [opening, took] = open_play_close(std::chrono::seconds(5));
    EXPECT_EQ(opening.result, result);
    EXPECT_LT(took, std::chrono::seconds(1));
  }
}

TEST_F(DiskAudioTest, MutedTheOutputStaysSilentWhileTheSoundRunsToItsEnd) {
  const std::unique_ptr<AudioOutput> output =
      make_sdl_audio_output(AudioFormat{22050, 2, SampleFormat::Signed16});
  Mixer mixer;
  output->set_muted(Muting::Muted);  // before opening: the output keeps it
  ASSERT_EQ(output->open(mixer).result, OpenResult::Opened) << SDL_GetError();
  mixer.configure(AudioFormat{22050, 2, SampleFormat::Signed16});
  EXPECT_TRUE(mixer.muted());
  const std::vector<std::uint8_t> samples = drum_like(2000);
  const VoiceId voice = *mixer.create_voice(mixer.load(PcmSound{22050, 1, 8, samples}));
  output->start();
  mixer.start_voice(voice, Playback::Once);
  wait_for_end(mixer, voice);
  EXPECT_FALSE(mixer.voice_playing(voice));
  EXPECT_EQ(mixer.voice_position(voice), samples.size());
  output->close();
  const std::vector<double> values = captured(SampleFormat::Signed16);
  EXPECT_GT(values.size(), samples.size() * 2);
  EXPECT_EQ(first_sound(values), values.size());
}

TEST(SdlAudioTest, ADriverThatCannotStartMeansNoOutput) {
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "no_such_driver");
  const std::unique_ptr<AudioOutput> output = make_sdl_audio_output();
  Mixer mixer;
  EXPECT_EQ(output->open(mixer).result, OpenResult::NoOutput);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing is left initialised";
  // Everything else is harmless on an output that did not open.
  output->set_muted(Muting::Muted);
  output->start();
  output->stop();
  output->close();
  EXPECT_EQ(output->open(mixer).result, OpenResult::NoOutput);
}

TEST(SdlAudioTest, ADeviceThatRefusesToOpenMeansNoOutput) {
  // The disk driver starts, but its device cannot open a file in a folder that is not there.
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", "/nonexistent-folder/zarvel/out.raw");
  const std::unique_ptr<AudioOutput> output = make_sdl_audio_output();
  Mixer mixer;
  EXPECT_EQ(output->open(mixer).result, OpenResult::NoOutput);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace zarvel
