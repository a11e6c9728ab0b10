// The scripted Space key of --press: down exactly at the listed frame steps, joined with the real
// keyboard, and seen by the input component as one press per run of listed steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "input/dx_input.h"
#include "input/scripted_keyboard.h"
#include "input_test_support.h"
#include "platform/fake/fake_foreground.h"
#include "platform/fake/fake_keyboard.h"

namespace zarvel {
namespace {

// Space per step from 1 to `last`: 1 where it reads as down.
std::string space_by_step(ScriptedSpaceKeyboard& keyboard, std::uint64_t& step,
                          std::uint64_t last) {
  std::string down;
  for (step = 1; step <= last; ++step) {
    VirtualKeyFlags flags{};
    keyboard.read(flags);
    down += flags[0x20] ? '1' : '0';
  }
  return down;
}

TEST(ScriptedSpaceKeyboard, SpaceDownAtTheListedStepsOnly) {
  std::uint64_t step = 0;
  ScriptedSpaceKeyboard keyboard(nullptr, {{7, 7}, {2, 3}}, [&step] { return step; });
  EXPECT_TRUE(keyboard.open());
  EXPECT_EQ(space_by_step(keyboard, step, 8), "01100010");
}

// Any ranges, in any order, overlapping, touching or far apart, up to the largest step number:
// Space is down exactly at the steps they cover.
TEST(ScriptedSpaceKeyboard, RangesCoverExactlyTheirSteps) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  const std::vector<StepRange> ranges = {{40, 50},
                                         {10, 12},
                                         {45, 60},
                                         {13, 13},
                                         {5, 5},
                                         {1'000'000'000'000, 1'999'999'999'999},
                                         {kLargest - 1, kLargest},
                                         {100, 100},
                                         {99, 99}};
  struct Probe {
    std::uint64_t step;
    bool down;
  };
  const Probe probes[] = {{1, false},
                          {4, false},
                          {5, true},
                          {6, false},
                          {9, false},
                          {10, true},
                          {13, true},
                          {14, false},
                          {39, false},
                          {40, true},
                          {50, true},
                          {51, true},
                          {60, true},
                          {61, false},
                          {98, false},
                          {99, true},
                          {100, true},
                          {101, false},
                          {999'999'999'999, false},
                          {1'000'000'000'000, true},
                          {1'500'000'000'000, true},
                          {1'999'999'999'999, true},
                          {2'000'000'000'000, false},
                          {kLargest - 2, false},
                          {kLargest - 1, true},
                          {kLargest, true}};
  std::uint64_t step = 0;
  ScriptedSpaceKeyboard keyboard(nullptr, ranges, [&step] { return step; });
  ASSERT_TRUE(keyboard.open());
  for (const Probe& probe : probes) {
    step = probe.step;
    VirtualKeyFlags flags{};
    keyboard.read(flags);
    EXPECT_EQ(flags[0x20], probe.down) << "step " << probe.step;
  }
}

TEST(ScriptedSpaceKeyboard, JoinsTheRealKeyboard) {
  FakeKeyboard real;
  std::uint64_t step = 0;
  ScriptedSpaceKeyboard keyboard(&real, {{2, 2}}, [&step] { return step; });
  ASSERT_TRUE(keyboard.open());
  EXPECT_EQ(real.open_count(), 1);

  real.press(0x5A);
  step = 1;
  VirtualKeyFlags flags{};
  keyboard.read(flags);
  EXPECT_TRUE(flags[0x5A]);
  EXPECT_FALSE(flags[0x20]);

  step = 2;
  flags = {};
  keyboard.read(flags);
  EXPECT_TRUE(flags[0x5A]);
  EXPECT_TRUE(flags[0x20]);

  // A real Space held at an unlisted step is still down: the script only adds.
  real.press(0x20);
  step = 3;
  flags = {};
  keyboard.read(flags);
  EXPECT_TRUE(flags[0x20]);
}

TEST(ScriptedSpaceKeyboard, WorksWhenTheRealKeyboardCannotOpen) {
  FakeKeyboard real(FakeKeyboard::OpenOutcome::Fails);
  real.press(0x5A);
  std::uint64_t step = 0;
  ScriptedSpaceKeyboard keyboard(&real, {{1, 1}}, [&step] { return step; });
  EXPECT_TRUE(keyboard.open());
  EXPECT_EQ(space_by_step(keyboard, step, 2), "10");
  EXPECT_EQ(real.read_count(), 0);
}

TEST(ScriptedSpaceKeyboard, ThroughTheInputComponentOnePressPerRunOfSteps) {
  std::uint64_t step = 0;
  ScriptedSpaceKeyboard keyboard(nullptr, {{2, 3}, {5, 6}, {9, 9}}, [&step] { return step; });
  FakeForeground foreground;
  TDXInput input(test_support::stored_dx_input_properties(), &keyboard, nullptr, foreground);
  input.loaded();
  std::string sounds;
  for (step = 1; step <= 10; ++step) {
    input.Update();
    sounds += input.States.contains(InputState::Button1) ? '1' : '0';
    input.States.remove(InputState::Button1);
  }
  // Steps 5 and 6 are one held press: Space is not up at any update between them.
  EXPECT_EQ(sounds, "0100100010");
}

}  // namespace
}  // namespace zarvel
