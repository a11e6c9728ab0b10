// What must still be done when the process is ended before its normal shut-down: a stop
// request (SIGTERM, say) that the main thread could not act on in time, or a display that never
// answered at start-up. The platform then ends the process from a thread of its own, and first
// runs the cleanups registered here.
//
// An output that has an unfinished file on disk (a temporary file that is renamed into place
// once it is whole) holds a StopCleanup that takes the file away, for as long as the file is
// unfinished; a forced end then leaves no half-written file behind and the file the path named
// before, if any, untouched.
//
// The cleanups run while the main thread may still be running (blocked, or not): each must be
// safe against what the main thread may be doing at that moment, must not block (no lock the
// main thread may hold, no stream shared with it) and should allocate nothing. Removing a file
// by a path kept ready beforehand (file_removal) is all most need: if the main thread renamed
// the file into place first, there is nothing left to remove.
//
//   std::optional<StopCleanup> unfinished;           // declared after what the work reads
//   unfinished.emplace(file_removal(temporary_path));
//   ... write the temporary file, rename it into place ...
//   unfinished.reset();
#pragma once

#include <functional>
#include <string>

namespace zarvel {

class StopCleanup {
 public:
  // `work` returns true when it took away something the run meant to write (an unfinished
  // file), false when there was nothing left to do. Who calls: the owner of an unfinished
  // output, on any thread, before the output's file exists.
  explicit StopCleanup(std::function<bool()> work);
  // Takes the work back; waits while the cleanups are running on another thread. Declare the
  // StopCleanup after what its work reads, so that it goes first.
  ~StopCleanup();
  StopCleanup(const StopCleanup&) = delete;
  StopCleanup& operator=(const StopCleanup&) = delete;

 private:
  std::function<bool()> work_;
};

// The work of removing the file at `path` (a temporary file's, made ready now) if it is still
// there; true when it was.
std::function<bool()> file_removal(std::string path);

// Who calls: the platform, once, on the thread that is about to end the process (it ends the
// process right after). Runs every registered cleanup; true when one of them took an
// unfinished output away. From then on, making or destroying a StopCleanup waits for ever.
bool run_stop_cleanups();

}  // namespace zarvel
