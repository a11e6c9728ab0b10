// The bounded read of a small regular file.
#include "base/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/descriptor.h"

namespace zarvel {

// Sorts a path into one of the SmallFile outcomes through stat, open, fstat and a bounded read
// loop; the descriptor closes itself on each way out.
SmallFile read_small_regular_file(const std::filesystem::path& path, std::size_t most_bytes) {
  const auto failed = [](int error) { return SmallFile{SmallFile::Outcome::Failed, {}, error}; };
  const SmallFile not_regular{SmallFile::Outcome::NotRegularFile, {}, 0};
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // A default SmallFile means Missing. ENOTDIR arises when a parent in the path is not a folder.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return failed(errno);
  }
  if (!S_ISREG(status.st_mode)) return not_regular;
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    // The file may have been removed since stat saw it.
    if (errno == ENOENT) return {};
    return failed(errno);
  }
  if (::fstat(file.get(), &status) != 0) return failed(errno);
  if (!S_ISREG(status.st_mode)) return not_regular;
  // The extra byte tells full from too long: with a limit of 512, reading 512 bytes is accepted
  // and 513 is TooLarge.
  std::string text(most_bytes + 1, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    const auto got = ::read(file.get(), text.data() + length, text.size() - length);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    length += static_cast<std::size_t>(got);
  }
  if (length > most_bytes) return {SmallFile::Outcome::TooLarge, {}, 0};
  text.resize(length);
  return {SmallFile::Outcome::Read, std::move(text), 0};
}

}  // namespace zarvel
