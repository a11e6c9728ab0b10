// One turn of the message loop: the events already waiting, then the idle step once, and never
// a wait; what a platform that cannot block (a browser page) calls once a display refresh.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/text_output.h"
#include "platform/fake/fake_events.h"
#include "shell/application.h"

namespace zarvel {
namespace {

// Records the window events it is handed; throws for an Exposed event when told to.
struct RecordingWindow : WindowEventHandler {
  std::vector<WindowEventKind> handled;
  bool repaint_fails = false;
  void handle(const WindowEvent& event) override {
    handled.push_back(event.kind);
    if (repaint_fails && event.kind == WindowEventKind::Exposed) {
      throw std::runtime_error("no repaint");
    }
  }
};

// Counts its calls and answers with a fixed sleep.
struct CountingIdle : IdleHandler {
  int calls = 0;
  std::uint32_t answer = 7;
  std::uint32_t idle() override {
    ++calls;
    return answer;
  }
};

struct TurnFixture : ::testing::Test {
  FakeClock clock{1000};
  FakeEventSource events{clock};
  RecordingErrorBox box;
  StringOutput errors;
  TApplication application{box, errors};
  RecordingWindow window;
  CountingIdle idle;

  void SetUp() override {
    application.Title = "zarvel!";
    application.set_idle_handler(&idle);
  }
};

TEST_F(TurnFixture, TakesEveryWaitingEventThenRunsTheIdleStepOnceWithoutWaiting) {
  events.queue = {{WindowEventKind::Resized, 300, 100},
                  {WindowEventKind::FocusLost},
                  {WindowEventKind::Exposed},
                  {WindowEventKind::FocusGained}};
  EXPECT_EQ(application.turn(events, window), std::optional<std::uint32_t>(7));
  EXPECT_TRUE(events.queue.empty());
  EXPECT_EQ(window.handled,
            (std::vector<WindowEventKind>{WindowEventKind::Resized, WindowEventKind::Exposed}));
  EXPECT_FALSE(application.terminated());
  EXPECT_TRUE(application.active()) << "the focus came back within the turn";
  EXPECT_EQ(idle.calls, 1);
  EXPECT_TRUE(events.waits.empty()) << "a turn never waits";

  // Nothing waiting: the idle step alone, once a turn.
  application.turn(events, window);
  application.turn(events, window);
  EXPECT_EQ(idle.calls, 3);
  EXPECT_TRUE(events.waits.empty());
}

TEST_F(TurnFixture, EndsAtTheQuitMessageWithoutTheIdleStep) {
  events.queue = {{WindowEventKind::Exposed}, {WindowEventKind::Quit}, {WindowEventKind::Exposed}};
  EXPECT_EQ(application.turn(events, window), std::optional<std::uint32_t>(0));
  EXPECT_TRUE(application.terminated());
  EXPECT_EQ(window.handled, (std::vector<WindowEventKind>{WindowEventKind::Exposed}));
  EXPECT_EQ(events.queue.size(), 1u) << "what follows the quit message stays unread";
  EXPECT_EQ(idle.calls, 0);
}

TEST_F(TurnFixture, AnErrorInOneEventIsShownAndTheTurnGoesOn) {
  window.repaint_fails = true;
  events.queue = {{WindowEventKind::Exposed}, {WindowEventKind::Resized, 10, 20}};
  EXPECT_EQ(application.turn(events, window), std::optional<std::uint32_t>(7));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "zarvel!");
  EXPECT_EQ(box.shown[0].text, "no repaint.");
  // The caption is the title; the line on the errors begins with the program's name.
  EXPECT_EQ(errors.str(), "zarvel: no repaint.\n");
  EXPECT_EQ(window.handled,
            (std::vector<WindowEventKind>{WindowEventKind::Exposed, WindowEventKind::Resized}));
  EXPECT_EQ(idle.calls, 1);
}

TEST_F(TurnFixture, WithoutAnIdleHandlerTheLoopMayWaitForTheNextEvent) {
  application.set_idle_handler(nullptr);
  EXPECT_EQ(application.turn(events, window), std::nullopt);
  EXPECT_TRUE(events.waits.empty());
}

}  // namespace
}  // namespace zarvel
