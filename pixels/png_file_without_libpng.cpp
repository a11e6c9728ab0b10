// The PNG writer where libpng is not linked (the browser's build, whose page takes no
// --screenshot and whose pictures would go to a folder no visitor can open): making one says
// so, as a file that cannot be written would, before any file is made.
#include "base/errors.h"
#include "pixels/png_file.h"

namespace zarvel {
namespace {

std::string refused(const std::string& path) {
  throw EOSError("Cannot write " + path + ": this build writes no PNG (it has no libpng)");
}

}  // namespace

PngFile::PngFile(std::string path) : file_(refused(path)) {}

void PngFile::write(const Surface&, int) {}

}  // namespace zarvel
