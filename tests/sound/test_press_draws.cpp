// The sound part of the frame step, played against the run time's generator: a press draws
// RandomBelow(3) and plays that sound, whether or not there is an output, so a run without
// sound makes the very same draws as a run with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/fake/fake_audio_output.h"
#include "base/random_generator.h"
#include "sound/dx_sound.h"
#include "sound/dx_wave_list.h"
#include "tests/support/stored_settings.h"

namespace zarvel {
namespace {

using testing_support::test_samples;

struct FrameLoopRun {
  std::vector<std::int32_t> draws;  // every draw, the sound choices among the others
  std::vector<std::size_t> copies;  // copies made per sound
};

// Steps of a frame loop: on a press, s = RandomBelow(3) and sound s plays without waiting, as
// the frame step does; then the draws that the fists' bounces would make. A few milliseconds
// of audio pass between steps.
FrameLoopRun run_frame_steps(OpenResult open_result, std::uint32_t seed) {
  FakeAudioOutput output(AudioFormat{22050, 2, SampleFormat::Signed16});
  output.set_open_result(open_result);
  TDXSound DXSound1(output);
  TDXWaveList DXWaveList1;
  DXSound1.load(testing_support::sound_properties());
  DXWaveList1.load(testing_support::wave_list_properties({{"roll2", test_samples(2500)},
                                                  {"snaretun", test_samples(4300)},
                                                  {"cimbroll", test_samples(2500)}}));
  DXWaveList1.link(DXSound1);
  DXSound1.loaded();

  RandomGenerator generator(seed);
  FrameLoopRun run;
  for (int step = 1; step <= 400; ++step) {
    const bool button1 = step % 3 == 0 || step % 7 == 0;
    if (button1) {
      const std::size_t s = static_cast<std::size_t>(generator.RandomBelow(3));
      DXWaveList1.Items(s).Play(WaitMode::NoWait);
      run.draws.push_back(static_cast<std::int32_t>(s));
    }
    for (int bounce = 0; bounce < step % 4; ++bounce)
      run.draws.push_back(generator.RandomBelow(3) + 1);
    output.pull(220);
  }
  for (std::size_t index = 0; index < DXWaveList1.Count(); ++index) {
    run.copies.push_back(DXWaveList1.Items(index).copies().size());
  }
  return run;
}

TEST(PressDrawsTest, WithoutOutputTheRandomDrawsAreTheSameAsWithOne) {
  for (const std::uint32_t seed : {1u, 4711u, 86399999u}) {
    const FrameLoopRun with_sound = run_frame_steps(OpenResult::Opened, seed);
    const FrameLoopRun silent = run_frame_steps(OpenResult::NoOutput, seed);
    EXPECT_EQ(silent.draws, with_sound.draws) << seed;
    EXPECT_EQ(silent.copies, (std::vector<std::size_t>{0, 0, 0}));
    // With sound, overlapping presses made several copies of every sound.
    for (const std::size_t copies : with_sound.copies) EXPECT_GT(copies, 1u) << seed;
  }
}

TEST(PressDrawsTest, EachSoundIsChosenAboutAThirdOfTheTime) {
  RandomGenerator generator(12345);
  std::vector<int> counts(3, 0);
  for (int press = 0; press < 30000; ++press)
    ++counts[static_cast<std::size_t>(generator.RandomBelow(3))];
  for (const int count : counts) EXPECT_NEAR(count, 10000, 400);
}

}  // namespace
}  // namespace zarvel
