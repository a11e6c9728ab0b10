// The stop signals: a handler that only notes the signal and writes one byte to a pipe (all it
// may do safely inside a signal handler), and a thread that reads the pipe and does the rest
// in ordinary code: it pushes SDL's quit event, which wakes the message loop wherever it
// waits, and ends an error box that is up.
#include "platform/sdl/sdl_stop_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>

namespace zarvel {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr char kStopByte = 's';
constexpr char kFinishByte = 'f';
// How long the watcher keeps trying to end an error box before it leaves it to the user (a box
// shown without a process of its own cannot be ended from outside).
constexpr int kBoxEndAttempts = 50;
constexpr auto kBoxEndInterval = std::chrono::milliseconds(20);

// A signal handler reaches only globals: these are the process's one set of them, made before
// the handlers are installed and taken away after they are removed.
int g_pipe_read = -1;
int g_pipe_write = -1;
std::atomic<bool> g_stop_requested{false};
std::atomic<pid_t> g_box_thread{0};  // the thread showing an error box, 0 while none is up
std::array<struct sigaction, kStopSignals.size()> g_previous_actions{};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler may touch only lock-free atomics");

extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  g_stop_requested.store(true);
  const char byte = kStopByte;
  // A full pipe already holds a stop request: nothing is lost when this write fails.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe_write, &byte, 1);
  errno = saved_errno;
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

void watch_pipe() {
  while (true) {
    char byte = 0;
    const ssize_t got = ::read(g_pipe_read, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kFinishByte) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    end_error_box();
  }
}

}  // namespace

SdlStopSignals::SdlStopSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;  // then the signals keep their default action
  g_pipe_read = ends[0];
  g_pipe_write = ends[1];
  ::fcntl(g_pipe_write, F_SETFL, ::fcntl(g_pipe_write, F_GETFL) | O_NONBLOCK);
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
  watcher_ = std::thread(watch_pipe);
}

SdlStopSignals::~SdlStopSignals() {
  if (g_pipe_write < 0) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    ::sigaction(kStopSignals[i], &g_previous_actions[i], nullptr);
  }
  // The pipe is full only of stop requests, which the watcher is reading: wait for room.
  const char byte = kFinishByte;
  while (::write(g_pipe_write, &byte, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (watcher_.joinable()) watcher_.join();
  ::close(g_pipe_read);
  ::close(g_pipe_write);
  g_pipe_read = g_pipe_write = -1;
}

bool SdlStopSignals::stop_requested() { return g_stop_requested.load(); }

SdlStopSignals::ErrorBoxShowing::ErrorBoxShowing() { g_box_thread.store(this_thread_id()); }
SdlStopSignals::ErrorBoxShowing::~ErrorBoxShowing() { g_box_thread.store(0); }

}  // namespace zarvel
