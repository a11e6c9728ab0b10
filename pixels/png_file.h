// Screenshots: a surface saved as an 8-bit-a-channel RGB PNG, as it shows on screen, at the
// scale it is shown at. The file is made when the run starts, so that a path that cannot be
// written is known before anything runs, and filled at the end, a row at a time, so that a
// screenshot costs a row of memory.
#pragma once

#include <string>

#include "pixels/output_file.h"
#include "pixels/surface.h"

namespace zarvel {

class PngFile {
 public:
  // Creates the file (or empties it) for writing; raises EOSError naming the file and the
  // reason when it cannot.
  explicit PngFile(std::string path);
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  const std::string& path() const { return file_.path(); }

  // Writes the surface, each pixel a `scale` x `scale` block (kept sane by bounded_scale),
  // and closes the file; once only. Raises EOSError naming the file and the reason when any of
  // it cannot be written, and removes the half-made file.
  void write(const Surface& surface, int scale = 1);

  // Closes and removes the file: the run has nothing to save. A file never written whole is
  // removed at destruction as well.
  void discard() { file_.discard(); }

 private:
  OutputFile file_;
};

}  // namespace zarvel
