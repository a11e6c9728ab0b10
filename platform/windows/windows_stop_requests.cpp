// Stop requests on Windows: Ctrl-C, Ctrl-Break and the console's close (wine gives SIGINT to a
// program as Ctrl-C) end the run as SIGINT does on Linux. The console calls its handler on a
// thread of its own, an ordinary thread: it pushes SDL's quit event, which wakes the message
// loop wherever it waits, and closes an error box that is up. When the main thread has not
// ended the run within kStopGrace, the handler ends the process itself, after the registered
// stop cleanups have taken unfinished files away. A watchdog thread keeps the bounded waits.
//
// The console's close ends the process once its handler returns: that handler waits for the
// main thread to finish instead, so that the run's own end (files written, exit code 0) is the
// process's end.
#include <SDL.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "base/stop_cleanups.h"
#include "platform/sdl/sdl_stop_signals.h"

namespace zarvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStopGrace = std::chrono::milliseconds(750);
constexpr int kBoxEndAttempts = 50;
constexpr auto kBoxEndInterval = std::chrono::milliseconds(20);

std::atomic<bool> g_stop_requested{false};
std::atomic<DWORD> g_box_thread{0};  // the thread showing an error box, 0 while none is up

struct WatchState {
  std::mutex lock;
  std::condition_variable changed;
  bool installed = false;
  bool finished = false;  // the run has ended its own way
  std::optional<Clock::time_point> wait_deadline;
  std::string failure;
};
WatchState g_watch;

// The last line, straight to the standard error handle (the main thread may be inside the C
// runtime's streams).
void say_last(const std::string& line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// SDL shows its error box as a dialog on the calling thread: closing the thread's windows
// closes it (as its close button does), and the box returns.
BOOL CALLBACK close_window(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

void end_error_box() {
  for (int attempt = 0; attempt < kBoxEndAttempts; ++attempt) {
    const DWORD thread = g_box_thread.load();
    if (thread == 0) return;
    EnumThreadWindows(thread, close_window, 0);
    Sleep(static_cast<DWORD>(kBoxEndInterval.count()));
  }
}

const char* request_name(DWORD request) {
  switch (request) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console's close";
    default:
      return "a stop request";
  }
}

BOOL WINAPI on_stop_request(DWORD request) {
  switch (request) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;  // log-off and shut-down reach services only
  }
  g_stop_requested.store(true);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  end_error_box();
  std::unique_lock hold(g_watch.lock);
  if (!g_watch.changed.wait_until(hold, Clock::now() + kStopGrace,
                                  [] { return g_watch.finished; })) {
    hold.unlock();
    const bool unwritten = run_stop_cleanups();
    say_last(std::string("zarvel: the run did not end within ") +
             std::to_string(std::chrono::milliseconds(kStopGrace).count()) + " ms of " +
             request_name(request) + ", so it was ended at once" +
             (unwritten ? "; its unfinished files were not written.\n" : ".\n"));
    std::fflush(nullptr);
    ExitProcess(unwritten ? 1 : 0);
  }
  // The run has ended: its own exit ends the process (for the console's close too, which
  // would otherwise end it as this returns, with an exit code of its own).
  hold.unlock();
  Sleep(INFINITE);
  return TRUE;
}

void keep_watch() {
  std::unique_lock hold(g_watch.lock);
  while (!g_watch.finished) {
    if (g_watch.wait_deadline) {
      if (Clock::now() >= *g_watch.wait_deadline) {
        const std::string failure = g_watch.failure;
        hold.unlock();
        run_stop_cleanups();
        say_last("zarvel: " + failure + ".\n");
        ExitProcess(1);
      }
      g_watch.changed.wait_until(hold, *g_watch.wait_deadline);
    } else {
      g_watch.changed.wait(hold);
    }
  }
}

}  // namespace

SdlStopSignals::SdlStopSignals() {
  {
    const std::lock_guard hold(g_watch.lock);
    g_watch.finished = false;
    g_watch.installed = true;
    g_watch.wait_deadline.reset();
  }
  watchdog_ = std::thread(keep_watch);
  // A program started by one that ignores Ctrl-C (a GUI program's starter often does) would
  // inherit that: Ctrl-C is a stop request here, whatever the starter did.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(on_stop_request, TRUE);
}

SdlStopSignals::~SdlStopSignals() {
  {
    const std::lock_guard hold(g_watch.lock);
    g_watch.finished = true;
    g_watch.installed = false;
  }
  g_watch.changed.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
  // A handler running now is waiting for the run's end, which has come: it stays out of the way.
}

bool SdlStopSignals::stop_requested() { return g_stop_requested.load(); }

SdlStopSignals::ErrorBoxShowing::ErrorBoxShowing() { g_box_thread.store(GetCurrentThreadId()); }
SdlStopSignals::ErrorBoxShowing::~ErrorBoxShowing() { g_box_thread.store(0); }

SdlStopSignals::BoundedWait::BoundedWait(std::chrono::milliseconds limit, std::string failure) {
  const std::lock_guard hold(g_watch.lock);
  if (!g_watch.installed) return;  // no watchdog: the wait is as long as it takes
  g_watch.wait_deadline = Clock::now() + limit;
  g_watch.failure = std::move(failure);
  on_ = true;
  g_watch.changed.notify_all();
}

SdlStopSignals::BoundedWait::~BoundedWait() {
  if (!on_) return;
  {
    const std::lock_guard hold(g_watch.lock);
    g_watch.wait_deadline.reset();
  }
  g_watch.changed.notify_all();
}

}  // namespace zarvel
