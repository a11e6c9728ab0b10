// A file that a run writes (a screenshot, a recording): made when the run starts, so that a
// path that cannot be written is known before anything runs, and removed again when it was not
// written whole, but only if it is still the plain file that was made (never a device such as
// /dev/full, nor a file someone put in its place since).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zarvel {

class OutputFile {
 public:
  // Creates the file (or empties it) for writing in binary; raises EOSError naming the file and
  // the reason when it cannot.
  explicit OutputFile(std::string path);
  // Closes the file if still open, and removes it unless kept.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  // Null once closed.
  std::FILE* stream() const { return stream_; }

  // Flushes and closes; returns 0, or the errno of the first failure (the last bytes leave the
  // stream's buffer here, and some file systems report only at close). The file is kept.
  int close();
  // Closes if open and removes the made file: nothing whole was written.
  void discard();

 private:
  std::string path_;
  std::FILE* stream_ = nullptr;
  bool kept_ = false;
  // The file made, when it is a plain file: what may be removed, and nothing else.
  bool plain_file_ = false;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace zarvel
