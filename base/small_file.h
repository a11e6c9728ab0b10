// Reading a small file that someone else controls (a user's settings, a desktop's own files),
// with every step bounded: it is read only when it is a regular file, without ever blocking,
// and never past a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace zarvel {

struct SmallFile {
  enum class Outcome : std::uint8_t {
    Read,            // `text` is the whole file
    Missing,         // no such file, nor folder for it: no text and nothing wrong
    NotRegularFile,  // a folder, a FIFO, a device...: never opened for reading, or not read
    TooLarge,        // more bytes than the limit
    Failed,          // the system refused a step: `error` is its errno
  };
  Outcome outcome = Outcome::Missing;
  std::string text;
  int error = 0;
};

// The file at `path` when it is a regular file (a symbolic link to one is followed) of at most
// `most_bytes`, read to one byte past that at most (the size it claims is not trusted: a file of
// /proc says 0, and a file may grow while it is read). It is looked at before it is opened, so
// that no FIFO or device is ever opened (opening one can wait for a writer, or act), and again
// once open, in case it was replaced in between; O_NONBLOCK keeps even a FIFO put there
// meanwhile from blocking the open. Never raises for what the file is or the system says.
SmallFile read_small_regular_file(const std::filesystem::path& path, std::size_t most_bytes);

}  // namespace zarvel
