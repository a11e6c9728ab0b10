// The frame timer's rules: interval, lag count, activation, the clock's wrap, and the loop that
// sleeps for the time left instead of spinning.
#include <gtest/gtest.h>

#include <vector>

#include "base/text_output.h"
#include "platform/fake/fake_events.h"
#include "shell/application.h"
#include "shell/dx_timer.h"

namespace zarvel {
namespace {

// Members are built in the order written and destroyed in reverse: the application needs the box
// and the errors, and the timer needs the application and the clock, so the timer has to come last
// of these.
struct TimerFixture : ::testing::Test {
  FakeClock clock{1000};
  RecordingErrorBox box;
  StringOutput errors;
  TApplication application{box, errors};
  TDXTimer timer{application, clock};
  std::vector<std::int32_t> lag_counts;

  void SetUp() override {
    timer.Interval = 2;
    // One entry is added per call, so the list's size counts the calls and its values are the lag
    // counts.
    timer.OnTimer = [this](TDXTimer&, std::int32_t lag) { lag_counts.push_back(lag); };
  }
};

// idle() returns the milliseconds left until the next call is due, and 0 when it has just made
// one. After the pause of 17 ms the lag count is 17 / 2 = 8, and the second idle() at the same
// time makes no further call.
TEST_F(TimerFixture, CallsAtMostOncePerIntervalAndNeverMakesUpLateCalls) {
  timer.loaded();
  ASSERT_TRUE(timer.attached());
  EXPECT_EQ(application.idle_handler(), &timer);

  EXPECT_EQ(timer.idle(), 2u);  // just attached: the whole interval is left
  clock.advance(1);
  EXPECT_EQ(timer.idle(), 1u);
  EXPECT_TRUE(lag_counts.empty());
  clock.advance(1);
  EXPECT_EQ(timer.idle(), 0u);
  EXPECT_EQ(lag_counts, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(timer.reference_time(), 1002u);

  // A long pause gives one call whose lag count says how many intervals passed.
  clock.advance(17);
  timer.idle();
  timer.idle();
  EXPECT_EQ(lag_counts, (std::vector<std::int32_t>{1, 8}));
}

// With interval 0 a call is due on every idle(), even with no time passed, and the lag count
// cannot come from dividing by the interval.
TEST_F(TimerFixture, LagCountIsAtLeastOneEvenWithIntervalZero) {
  timer.Interval = 0;
  timer.loaded();
  timer.idle();
  timer.idle();
  EXPECT_EQ(lag_counts, (std::vector<std::int32_t>{1, 1}));
}

// The elapsed time is an unsigned 32-bit difference, so it survives the wrap: 0 - 0xFFFFFFFF is 1,
// still below the interval, and 1 - 0xFFFFFFFF is 2, which is due.
TEST_F(TimerFixture, KeepsTheIntervalAcrossTheClockWrap) {
  clock.set(0xFFFFFFFFu);
  timer.loaded();
  clock.set(0);  // one millisecond later
  timer.idle();
  EXPECT_TRUE(lag_counts.empty());
  clock.set(1);
  timer.idle();
  EXPECT_EQ(lag_counts, (std::vector<std::int32_t>{1}));
}

TEST_F(TimerFixture, FollowsActivationWithAFreshReferenceTime) {
  timer.loaded();
  application.deactivate();
  EXPECT_FALSE(timer.attached());
  EXPECT_EQ(application.idle_handler(), nullptr);

  clock.advance(500);
  application.activate();
  ASSERT_TRUE(timer.attached());
  // Had the old reference time 1000 been kept, the first idle() would call at once with a lag
  // count of about 250.
  EXPECT_EQ(timer.reference_time(), 1500u);
  clock.advance(1);
  timer.idle();
  EXPECT_TRUE(lag_counts.empty()) << "the interval counts from the activation";
  clock.advance(1);
  timer.idle();
  EXPECT_EQ(lag_counts.size(), 1u);
}

TEST_F(TimerFixture, AttachRulesForEnabledAndActiveOnly) {
  struct Case {
    bool enabled;
    bool active_only;
    bool active_at_load;
    bool attached_after_load;
    bool attached_after_deactivation;
  };
  const Case cases[] = {
      {true, true, true, true, false},   {true, false, true, true, true},
      {true, true, false, false, false}, {true, false, false, true, true},
      {false, true, true, false, false}, {false, false, true, false, false},
  };
  // Each case has its own application, so the activation state left by one case does not reach the
  // next; the timer is declared after it and goes first.
  for (const Case& c : cases) {
    TApplication app{box, errors};
    TDXTimer t{app, clock};
    t.Enabled = c.enabled;
    t.ActiveOnly = c.active_only;
    if (!c.active_at_load) app.deactivate();
    t.loaded();
    EXPECT_EQ(t.attached(), c.attached_after_load)
        << c.enabled << c.active_only << c.active_at_load;
    // Activating first lets an enabled timer that was loaded while inactive attach, so the last
    // column shows what the deactivation itself does.
    app.activate();
    app.deactivate();
    EXPECT_EQ(t.attached(), c.attached_after_deactivation) << c.enabled << c.active_only;
  }
}

TEST_F(TimerFixture, DetachesForGoodWhenDestroyed) {
  // The fixture's own timer is not loaded in this test, so an idle handler seen here can only be
  // this one.
  auto temporary = std::make_unique<TDXTimer>(application, clock);
  temporary->loaded();
  EXPECT_EQ(application.idle_handler(), temporary.get());
  temporary.reset();
  EXPECT_EQ(application.idle_handler(), nullptr);
  application.deactivate();
  application.activate();  // must not reach the destroyed timer
  EXPECT_EQ(application.idle_handler(), nullptr);
}

TEST_F(TimerFixture, LoopSleepsForTheTimeLeftInsteadOfSpinning) {
  FakeEventSource events{clock};
  struct NoWindow : WindowEventHandler {
    void handle(const WindowEvent&) override {}
  } window;
  int steps = 0;
  timer.OnTimer = [&](TDXTimer&, std::int32_t) {
    // The application ends inside the fifth call, so no sixth wait follows: waits of 2 ms lead to
    // steps at 1002, 1004, 1006, 1008 and 1010.
    if (++steps == 5) application.terminate();
  };
  timer.loaded();
  application.run(events, window);

  EXPECT_EQ(steps, 5);
  EXPECT_EQ(clock.now(), 1010u) << "one step every 2 ms";
  // Between two steps the loop waited once, for the 2 ms left, never with a zero timeout.
  ASSERT_EQ(events.waits.size(), 5u);
  for (const auto& wait : events.waits) EXPECT_EQ(wait, std::optional<std::uint32_t>(2));
}

TEST_F(TimerFixture, LoopWaitsForEventsWithoutTimeoutWhileDetached) {
  FakeEventSource events{clock};
  struct NoWindow : WindowEventHandler {
    void handle(const WindowEvent&) override {}
  } window;
  timer.loaded();
  events.queue.push_back({WindowEventKind::FocusLost});
  // The first wait without a timeout brings the focus back, which attaches the timer again; the
  // second, after the step has deactivated the application, ends the loop with Quit.
  events.on_idle_forever = [&] {
    events.queue.push_back({WindowEventKind::FocusGained});
    events.on_idle_forever = [&] { events.queue.push_back({WindowEventKind::Quit}); };
  };
  int steps = 0;
  timer.OnTimer = [&](TDXTimer&, std::int32_t) {
    ++steps;
    application.deactivate();
  };
  application.run(events, window);
  // Must stop the test on failure, since back() on an empty list is undefined.
  ASSERT_GE(events.waits.size(), 2u);
  EXPECT_EQ(events.waits.back(), std::nullopt);
  EXPECT_EQ(steps, 1);
}

}  // namespace
}  // namespace zarvel
