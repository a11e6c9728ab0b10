// The stop signals' watchdog: a stop that the main thread does not carry out in time ends the
// process from the watchdog, after the stop cleanups; one carried out in time is left alone; a
// bounded wait that runs out ends the process with its line. Each case is a process of its own
// (a death test), whose main thread plays a program stuck in a call that never returns.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "base/stop_cleanups.h"
#include "platform/sdl/sdl_stop_signals.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kNotEnded = 7;  // the child's own exit code when nothing ended it

[[noreturn]] void stuck() {
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ::_exit(kNotEnded);
}

class StopWatchdog : public testing::Test {
 protected:
  void SetUp() override {
    // Forked where the case stands (this process has no threads of its own yet), so that the
    // child's file is the parent's.
    GTEST_FLAG_SET(death_test_style, "fast");
    unfinished_ = fs::temp_directory_path() /
                  ("zarvel-stop-watchdog-" + std::to_string(::getpid()) + ".png.tmp");
    std::ofstream(unfinished_) << "half a picture";
    started_ = Clock::now();
  }
  void TearDown() override { fs::remove(unfinished_); }
  double seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
  fs::path unfinished_;
  Clock::time_point started_;
};

TEST_F(StopWatchdog, EndsAStopThatTheMainThreadDoesNotCarryOut) {
  struct Case {
    int signal;
    bool unfinished_output;
    int exit_code;
    const char* line;
  };
  const Case cases[] = {
      {SIGTERM, false, 0,
       "^zarvel: the run did not end within 750 ms of SIGTERM, so it was ended at once\\.\n$"},
      {SIGINT, true, 1,
       "^zarvel: the run did not end within 750 ms of SIGINT, so it was ended at once; its "
       "unfinished files were not written\\.\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    started_ = Clock::now();
    EXPECT_EXIT(
        {
          SDL_Init(SDL_INIT_EVENTS);
          const SdlStopSignals signals;
          std::optional<StopCleanup> output;
          if (c.unfinished_output) output.emplace(file_removal(unfinished_.string()));
          ::kill(::getpid(), c.signal);
          stuck();
        },
        testing::ExitedWithCode(c.exit_code), c.line);
    EXPECT_LT(seconds(), 2.0);
    EXPECT_EQ(fs::exists(unfinished_), !c.unfinished_output);
  }
}

TEST_F(StopWatchdog, LeavesAStopCarriedOutInTimeAlone) {
  EXPECT_EXIT(
      {
        SDL_Init(SDL_INIT_EVENTS);
        {
          const SdlStopSignals signals;
          ::kill(::getpid(), SIGHUP);
          SDL_Event event{};
          if (SDL_WaitEventTimeout(&event, 2000) == 0 || event.type != SDL_QUIT) ::_exit(1);
          if (!SdlStopSignals::stop_requested()) ::_exit(2);
        }
        std::this_thread::sleep_for(milliseconds(1500));
        ::_exit(kNotEnded);
      },
      testing::ExitedWithCode(kNotEnded), "^$");
}

TEST_F(StopWatchdog, EndsABoundedWaitThatRunsOutAndOnlyThat) {
  EXPECT_EXIT(
      {
        SDL_Init(SDL_INIT_EVENTS);
        const SdlStopSignals signals;
        { const SdlStopSignals::BoundedWait answered(milliseconds(100), "the first one"); }
        std::this_thread::sleep_for(milliseconds(300));
        const SdlStopSignals::BoundedWait never(milliseconds(200), "the second did not answer");
        stuck();
      },
      testing::ExitedWithCode(1), "^zarvel: the second did not answer\\.\n$");
  EXPECT_LT(seconds(), 2.0);
  EXPECT_TRUE(fs::exists(unfinished_));
}

}  // namespace
}  // namespace zarvel
