// The stop signals and the watchdog behind them.
//
// The handler only notes the signal and writes one byte to a pipe (all it may do safely inside
// a signal handler). The watchdog thread reads the pipe and keeps the deadlines: it never calls
// SDL, takes no lock the main thread may keep long, and writes to standard error only when it
// can without waiting, so that nothing the main thread is stuck in can hold it up. It hands
// each stop request to a second thread, which does the rest in ordinary code: it pushes SDL's
// quit event, which wakes the message loop wherever it waits, and ends an error box that is up.
//
// The main thread then ends the run as a closed window does. When it has not finished within
// kStopGrace of the request (it may be blocked on a server that never answers, a file that never
// opens), the watchdog ends the process itself: it runs the registered stop cleanups, which
// take unfinished files away, says so in one line, and leaves with _exit.
#include "platform/sdl/sdl_stop_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "base/program_name.h"
#include "base/stop_cleanups.h"

namespace zarvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr char kStopByte = 's';
constexpr char kDeadlineByte = 'd';  // a bounded wait began or ended
constexpr char kFinishByte = 'f';
// How long the main thread has, from a stop request, to end the run itself: its normal end
// takes about 50 ms, and the whole must stay within a second.
constexpr auto kStopGrace = std::chrono::milliseconds(750);
// How long the watchdog waits for standard error to take its last line (a full pipe that
// nobody reads must not keep the process alive).
constexpr int kLastLineWaitMilliseconds = 100;
// How long the second thread keeps trying to end an error box before it leaves it to the user
// (a box shown without a process of its own cannot be ended from outside).
constexpr int kBoxEndAttempts = 50;
constexpr auto kBoxEndInterval = std::chrono::milliseconds(20);

// A signal handler reaches only globals: these are the process's one set of them, made before
// the handlers are installed and taken away after they are removed.
int g_pipe_read = -1;
int g_pipe_write = -1;
std::atomic<bool> g_stop_requested{false};
std::atomic<int> g_stop_signal{0};   // the first stop signal that came
std::atomic<pid_t> g_box_thread{0};  // the thread showing an error box, 0 while none is up
std::array<struct sigaction, kStopSignals.size()> g_previous_actions{};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free,
              "the signal handler may touch only lock-free atomics");

// The bounded wait that is on, if any: set by the main thread, read by the watchdog (global
// like the rest, since a BoundedWait is held where no SdlStopSignals is at hand). The lock is
// held only to copy these.
struct BoundedWaitState {
  std::mutex lock;
  std::optional<Clock::time_point> deadline;
  std::string failure;
};
BoundedWaitState g_bounded_wait;

// Between the watchdog and the thread that turns a stop request into SDL's quit event.
struct QuitRequests {
  std::mutex lock;
  std::condition_variable changed;
  int pending = 0;
  bool finishing = false;
};
QuitRequests g_quit_requests;

extern "C" void on_stop_signal(int number) {
  const int saved_errno = errno;
  int none = 0;
  g_stop_signal.compare_exchange_strong(none, number);
  g_stop_requested.store(true);
  const char byte = kStopByte;
  // A full pipe already holds a stop request: nothing is lost when this write fails.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe_write, &byte, 1);
  errno = saved_errno;
}

void wake_watchdog(char byte) {
  while (::write(g_pipe_write, &byte, 1) < 0 && errno == EINTR) {
  }
  // EAGAIN: the pipe is full of bytes the watchdog has yet to read, and it looks at the
  // deadlines after each read anyway.
}

pid_t this_thread_id() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// SDL shows its error box from a child process of the calling thread (so that the box's
// locale changes stay out of the program) and waits for that child. Ending the child ends the
// box; the thread has no other children while the box is up.
bool end_children_of(pid_t thread) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/children";
  std::ifstream children(path);
  bool any = false;
  for (pid_t child = 0; children >> child;) {
    if (child > 0 && ::kill(child, SIGKILL) == 0) any = true;
  }
  return any;
}

void end_error_box() {
  for (int attempt = 0; attempt < kBoxEndAttempts; ++attempt) {
    const pid_t thread = g_box_thread.load();
    if (thread == 0) return;
    end_children_of(thread);
    std::this_thread::sleep_for(kBoxEndInterval);
  }
}

void send_quit_requests() {
  std::unique_lock hold(g_quit_requests.lock);
  while (true) {
    g_quit_requests.changed.wait(
        hold, [] { return g_quit_requests.pending > 0 || g_quit_requests.finishing; });
    if (g_quit_requests.finishing) return;
    --g_quit_requests.pending;
    hold.unlock();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    end_error_box();
    hold.lock();
  }
}

// The last line, written straight to the descriptor: the main thread may be inside the
// standard streams (or blocked writing to them), so they are not used here.
void say_last(const std::string& line) {
  pollfd error{STDERR_FILENO, POLLOUT, 0};
  if (::poll(&error, 1, kLastLineWaitMilliseconds) != 1 || (error.revents & POLLOUT) == 0) {
    return;
  }
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::string signal_name(int number) {
  switch (number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a stop signal";
  }
}

// A stop the main thread did not carry out in time. Its exit code is a stop's, 0, unless an
// output had to be left unwritten: then it is a file's that could not be written, 1.
[[noreturn]] void end_stopped_run() {
  const bool unwritten = run_stop_cleanups();
  say_last(std::string(kProgramName) + ": the run did not end within " +
           std::to_string(std::chrono::milliseconds(kStopGrace).count()) + " ms of " +
           signal_name(g_stop_signal.load()) + ", so it was ended at once" +
           (unwritten ? "; its unfinished files were not written.\n" : ".\n"));
  ::_exit(unwritten ? 1 : 0);
}

[[noreturn]] void end_failed_wait(const std::string& failure) {
  run_stop_cleanups();
  say_last(std::string(kProgramName) + ": " + failure + ".\n");
  ::_exit(1);
}

// Reads what is in the pipe; false once the finish byte has come (or the pipe is gone).
bool read_pipe(bool& stop_came) {
  std::array<char, 64> bytes{};
  const ssize_t got = ::read(g_pipe_read, bytes.data(), bytes.size());
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  for (ssize_t i = 0; i < got; ++i) {
    if (bytes[i] == kFinishByte) return false;
    if (bytes[i] == kStopByte) stop_came = true;
  }
  return true;
}

void keep_watch() {
  std::optional<Clock::time_point> stop_deadline;
  while (true) {
    std::optional<Clock::time_point> wait_deadline;
    std::string failure;
    {
      const std::lock_guard hold(g_bounded_wait.lock);
      wait_deadline = g_bounded_wait.deadline;
      if (wait_deadline) failure = g_bounded_wait.failure;
    }
    const Clock::time_point now = Clock::now();
    if (stop_deadline && now >= *stop_deadline) end_stopped_run();
    if (wait_deadline && now >= *wait_deadline) end_failed_wait(failure);

    int timeout = -1;
    for (const auto& deadline : {stop_deadline, wait_deadline}) {
      if (!deadline) continue;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
    }
    pollfd pipe{g_pipe_read, POLLIN, 0};
    const int ready = ::poll(&pipe, 1, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    bool stop_came = false;
    if (!read_pipe(stop_came)) return;
    if (!stop_came) continue;
    if (!stop_deadline) stop_deadline = Clock::now() + kStopGrace;
    {
      const std::lock_guard hold(g_quit_requests.lock);
      ++g_quit_requests.pending;
    }
    g_quit_requests.changed.notify_one();
  }
}

}  // namespace

SdlStopSignals::SdlStopSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then the signals keep their default
  g_pipe_read = ends[0];
  g_pipe_write = ends[1];
  g_quit_requests.pending = 0;
  g_quit_requests.finishing = false;
  quit_sender_ = std::thread(send_quit_requests);
  watchdog_ = std::thread(keep_watch);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    // A signal that the program was started with ignored (SIGHUP under nohup, SIGINT in a
    // script's background job) stays ignored, as the one who started it asked.
    ::sigaction(kStopSignals[i], nullptr, &g_previous_actions[i]);
    if (g_previous_actions[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kStopSignals[i], &action, nullptr);
  }
}

SdlStopSignals::~SdlStopSignals() {
  if (g_pipe_write < 0) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    ::sigaction(kStopSignals[i], &g_previous_actions[i], nullptr);
  }
  // The pipe is full only of bytes the watchdog is reading: wait for room.
  const char byte = kFinishByte;
  while (::write(g_pipe_write, &byte, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A watchdog that is ending the process does not come back: the process ends here then.
  if (watchdog_.joinable()) watchdog_.join();
  {
    const std::lock_guard hold(g_quit_requests.lock);
    g_quit_requests.finishing = true;
  }
  g_quit_requests.changed.notify_one();
  if (quit_sender_.joinable()) quit_sender_.join();
  ::close(g_pipe_read);
  ::close(g_pipe_write);
  g_pipe_read = g_pipe_write = -1;
}

bool SdlStopSignals::stop_requested() { return g_stop_requested.load(); }

SdlStopSignals::ErrorBoxShowing::ErrorBoxShowing() { g_box_thread.store(this_thread_id()); }
SdlStopSignals::ErrorBoxShowing::~ErrorBoxShowing() { g_box_thread.store(0); }

SdlStopSignals::BoundedWait::BoundedWait(std::chrono::milliseconds limit, std::string failure) {
  if (g_pipe_write < 0) return;  // no watchdog: the wait is as long as it takes
  {
    const std::lock_guard hold(g_bounded_wait.lock);
    g_bounded_wait.deadline = Clock::now() + limit;
    g_bounded_wait.failure = std::move(failure);
  }
  wake_watchdog(kDeadlineByte);
  on_ = true;
}

SdlStopSignals::BoundedWait::~BoundedWait() {
  if (!on_) return;
  {
    const std::lock_guard hold(g_bounded_wait.lock);
    g_bounded_wait.deadline.reset();
  }
  wake_watchdog(kDeadlineByte);
}

}  // namespace zarvel
