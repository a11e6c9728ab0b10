// The refresh pacer against scripted devices on a clock that moves only when told: a device
// that says it paces its presents but does not (SDL 2.26's software renderer on Xvfb, whose
// display reports 0 Hz) is paced at the refresh rate all the same; one whose presents block is
// left to pace itself; frames slower than the display are shown as soon as they are done.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fake/fake_pacing_clock.h"
#include "platform/refresh_pacer.h"

namespace zarvel {
namespace {

constexpr std::uint64_t kSecond = 1'000'000;

// How a scripted device's present behaves.
enum class PresentKind : std::uint8_t {
  ReturnsAtOnce,      // a copy of a tenth of a millisecond, no wait
  BlocksUntilVBlank,  // waits for the device's own 60 Hz vertical blank
};

struct PacedRun {
  int presents = 0;
  int pacer_sleeps = 0;
};

// Frame steps of `work` microseconds, each ending in a present that is to wait for the vertical
// blank, for one second of the clock after a first second to settle.
PacedRun run_frames(int refresh_hz, DevicePacing claim, PresentKind kind, std::uint64_t work) {
  FakePacingClock clock;
  RefreshPacer pacer(clock);
  const auto frame = [&] {
    clock.advance(work);
    pacer.before_present(refresh_hz, claim);
    if (kind == PresentKind::ReturnsAtOnce) {
      clock.advance(100);
    } else {
      const std::uint64_t period = kSecond / 60;
      clock.advance(period - clock.microseconds() % period);
    }
    pacer.after_present();
  };
  const std::uint64_t settled = clock.microseconds() + kSecond;
  while (clock.microseconds() < settled) frame();
  PacedRun run;
  const int sleeps_before = clock.sleeps;
  while (clock.microseconds() < settled + kSecond) {
    frame();
    ++run.presents;
  }
  run.pacer_sleeps = clock.sleeps - sleeps_before;
  return run;
}

TEST(RefreshPacer, ADeviceThatClaimsPacingButReturnsAtOnceIsPacedAtTheRefreshRate) {
  struct Case {
    int refresh_hz;
    int expected;
  };
  // 0 Hz is what Xvfb reports: it counts as 60.
  for (const Case c : {Case{0, 60}, Case{60, 60}, Case{75, 75}, Case{144, 144}}) {
    const PacedRun run =
        run_frames(c.refresh_hz, DevicePacing::Claimed, PresentKind::ReturnsAtOnce, 1000);
    EXPECT_NEAR(run.presents, c.expected, 1) << c.refresh_hz << " Hz";
  }
}

TEST(RefreshPacer, ADeviceThatDoesNotClaimPacingIsPacedAtTheRefreshRate) {
  const PacedRun run = run_frames(0, DevicePacing::NotClaimed, PresentKind::ReturnsAtOnce, 1000);
  EXPECT_NEAR(run.presents, 60, 1);
  EXPECT_NEAR(run.pacer_sleeps, 60, 1);
}

TEST(RefreshPacer, ADeviceWhosePresentsBlockIsLeftToPaceItself) {
  const PacedRun run = run_frames(0, DevicePacing::Claimed, PresentKind::BlocksUntilVBlank, 1000);
  EXPECT_NEAR(run.presents, 60, 1);
  EXPECT_EQ(run.pacer_sleeps, 0) << "waits of its own on top of the device's";
}

TEST(RefreshPacer, FramesSlowerThanTheRefreshAreShownAsSoonAsDone) {
  // 20 ms of work a frame: 50 frames a second, not the 30 of waiting for the refresh after.
  const PacedRun run = run_frames(60, DevicePacing::NotClaimed, PresentKind::ReturnsAtOnce, 20'000);
  EXPECT_NEAR(run.presents, 1'000'000 / 20'100, 1);
}

TEST(RefreshPacer, TheFirstPresentAndTheFirstAfterAPauseGoAtOnce) {
  FakePacingClock clock;
  RefreshPacer pacer(clock);
  pacer.before_present(60, DevicePacing::NotClaimed);
  pacer.after_present();
  EXPECT_EQ(clock.sleeps, 0);
  pacer.before_present(60, DevicePacing::NotClaimed);  // at once after the first: waits
  pacer.after_present();
  EXPECT_EQ(clock.sleeps, 1);
  clock.advance(kSecond);  // the window was hidden, say
  pacer.before_present(60, DevicePacing::NotClaimed);
  pacer.after_present();
  EXPECT_EQ(clock.sleeps, 1);
}

}  // namespace
}  // namespace zarvel
