// Screenshots: a surface saved as an 8-bit-a-channel RGB PNG, as it shows on screen, at the
// scale it is shown at. The new file is made beside the old one when the run starts, so that a
// path that cannot be written is known before anything runs, and filled at the end, a row at a
// time, so that a screenshot costs a row of memory; only a whole picture takes the file's name.
#pragma once

#include <string>

#include "pixels/output_file.h"
#include "pixels/surface.h"

namespace zarvel {

class PngFile {
 public:
  // Makes the new file (see OutputFile); raises EOSError naming the file and the reason when
  // it cannot.
  explicit PngFile(std::string path);
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  const std::string& path() const { return file_.path(); }

  // Writes the surface, each pixel a `scale` x `scale` block (kept sane by bounded_scale),
  // and puts it in place; once only. Raises EOSError naming the file and the reason when any
  // of it cannot be written, and removes the half-made file (the old one stays).
  void write(const Surface& surface, int scale = 1);

  // Removes the new file: the run has nothing to save. A file never written whole is removed
  // at destruction as well; the old one stays either way.
  void discard() { file_.discard(); }

 private:
  OutputFile file_;
};

}  // namespace zarvel
