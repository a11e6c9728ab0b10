// Screenshots: a surface saved as an 8-bit-a-channel RGB PNG, as it shows on screen. The file is
// made when the run starts, so that a path that cannot be written is known before anything runs,
// and filled at the end, a row at a time, so that a screenshot costs a row of memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pixels/surface.h"

namespace zarvel {

class PngFile {
 public:
  // Creates the file (or empties it) for writing; raises EOSError naming the file and the
  // reason when it cannot.
  explicit PngFile(std::string path);
  // A file that was never written whole is removed (only a plain file, never a device).
  ~PngFile();
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  const std::string& path() const { return path_; }

  // Writes the surface and closes the file; once only. Raises EOSError naming the file and the
  // reason when any of it cannot be written, and removes the half-made file.
  void write(const Surface& surface);

  // Closes and removes the file: the run has nothing to save.
  void discard();

 private:
  void remove_made_file();

  std::string path_;
  std::FILE* file_ = nullptr;
  // The file made, when it is a plain file: what may be removed, and nothing else.
  bool plain_file_ = false;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace zarvel
