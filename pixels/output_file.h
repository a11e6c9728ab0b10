// A file that a run writes (a screenshot, a recording), made so that no file already there is
// ever lost: the bytes go to a new file beside it, which takes the file's name only once it is
// whole. A run that fails, is killed or cannot start leaves the old file as it was.
//
// Where the file is a device or a pipe (/dev/null, /dev/stdout, a FIFO), nothing can be put
// beside it: the bytes go straight to it. A pipe that nobody reads fails at once instead of
// waiting for a reader.
//
// Links are followed: the file a link names is the one replaced, and the link stays. A file
// replaced keeps its permission bits (and its owner, where the process may give it); a new one
// gets those of any new file (0666 less the umask). Hard links to a replaced file keep the old
// contents.
//
// While the new file is unfinished, a forced end of the process (a stop the main thread could
// not act on in time) takes it away: the old file is all that stays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/stop_cleanups.h"

namespace zarvel {

// Where an output's bytes end up, found before anything is written.
struct OutputPlace {
  std::string file;  // the file itself: its folder's real path and its name
  bool exists = false;
  bool replaceable = false;       // a plain file, or none yet: written beside it and renamed
  bool character_device = false;  // /dev/null, a terminal: takes any number of outputs
  std::uint64_t device = 0;       // when it exists
  std::uint64_t inode = 0;
};

// The place `path` names, links followed. Raises EOSError naming `path` and the reason when it
// is a folder, its folder cannot be found, or the links go round.
OutputPlace find_output_place(const std::string& path);

// Whether two outputs would write into the same file, the one's bytes over the other's. A
// character device (/dev/null, /dev/full, a terminal) keeps nothing to overwrite: any number
// of outputs may go to one.
bool same_output_place(const OutputPlace& one, const OutputPlace& other);

// Opens a device or a pipe that is there already for writing, as it is (never created, never
// emptied), without waiting for a reader; raises EOSError naming `path` and the reason.
int open_device_for_writing(const std::string& path);

// The message for a file that cannot be written: "Cannot write PATH: reason".
std::string cannot_write(const std::string& path, int error);

class OutputFile {
 public:
  // Finds the place and makes the new file beside it (or opens the device or pipe); raises
  // EOSError naming the file and the reason when it cannot. A plain file there already must
  // be writable, as it would be for writing it in place.
  explicit OutputFile(std::string path);
  // Discards the file unless it was closed whole.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // As given, for messages.
  const std::string& path() const { return path_; }
  // Null once closed.
  std::FILE* stream() const { return stream_; }
  // Whether the bytes go to a new plain file, which may be written again where it was (not a
  // device or a pipe).
  bool rewritable() const { return !new_file_.empty(); }

  // Flushes, closes and puts the new file in place of the old; returns 0, or the errno of the
  // first failure (the last bytes leave the stream's buffer here, and some file systems report
  // only when the file is synced or closed), after which the new file is discarded.
  int close();
  // Closes if open and removes the new file: nothing whole was written. The old file stays.
  void discard();

 private:
  void remove_new_file();

  std::string path_;
  OutputPlace place_;
  std::string new_file_;  // beside place_.file; empty when writing straight to a device
  std::FILE* stream_ = nullptr;
  bool kept_ = false;
  std::uint64_t new_device_ = 0;  // the new file made, which alone may be removed
  std::uint64_t new_inode_ = 0;
  std::optional<StopCleanup> unfinished_;  // while the new file is there
};

}  // namespace zarvel
