// The bounded read of a small file someone else controls: a regular file of at most the limit
// (through a link too) is read; anything else is told apart, at once, and nothing blocks.
#include "base/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace zarvel {
namespace {

namespace fs = std::filesystem;

TEST(SmallFile, OnlyARegularFileWithinTheLimitIsReadAndNothingBlocks) {
  const fs::path folder =
      fs::temp_directory_path() / ("zarvel-small-file-" + std::to_string(::getpid()));
  const fs::path path = folder / "inner" / "file";
  constexpr std::size_t kLimit = 64;
  const std::string line = "key=value\n";
  // Returns the maker instead of running it, since the loop below has to clear the folder first.
  // The inner lambda copies size, a parameter that is gone by the time the maker runs, but keeps
  // references to path and line, which live to the end of the test.
  const auto with_size = [&](std::size_t size) {
    return [&, size] {
      std::string text = line;
      // Cuts or pads the ten-character line to the exact size: 0 leaves an empty file, 64 keeps
      // the line and adds 54 '#'.
      text.resize(size, '#');
      std::ofstream(path, std::ios::binary) << text;
    };
  };
  using Outcome = SmallFile::Outcome;
  struct Case {
    std::string name;
    std::function<void()> make;
    Outcome outcome;
    std::size_t size = 0;  // of the text read
    int error = 0;
  };
  const Case cases[] = {
      {"missing", [] {}, Outcome::Missing},
      {"a missing folder", [&] { fs::remove_all(folder / "inner"); }, Outcome::Missing},
      {"a file where a folder should be",
       [&] {
         fs::remove_all(folder / "inner");
         std::ofstream(folder / "inner") << line;
       },
       Outcome::Missing},
      {"empty", with_size(0), Outcome::Read, 0},
      {"at the limit", with_size(kLimit), Outcome::Read, kLimit},
      {"one byte over the limit", with_size(kLimit + 1), Outcome::TooLarge},
      {"200 MB on one line",
       [&] {
         std::ofstream(path) << line;
         fs::resize_file(path, 200'000'000);  // sparse: made at once
       },
       Outcome::TooLarge},
      {"a link to a regular file",
       [&] {
         std::ofstream(folder / "target") << line;
         fs::create_symlink(folder / "target", path);
       },
       Outcome::Read, line.size()},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); },
       Outcome::NotRegularFile},
      {"a FIFO without a writer", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       Outcome::NotRegularFile},
      {"a folder", [&] { fs::create_directory(path); }, Outcome::NotRegularFile},
      {"a link to itself", [&] { fs::create_symlink(path, path); }, Outcome::Failed, 0, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files and links of the case before would change the next one. remove_all deletes a link
    // itself and does not follow it, so /dev/zero is left alone.
    fs::remove_all(folder);
    fs::create_directories(folder / "inner");
    c.make();
    const auto started = std::chrono::steady_clock::now();
    const SmallFile read = read_small_regular_file(path, kLimit);
    // Catches a slow read, such as one that walks through the whole 200 MB. A read that blocked
    // for good would hang before it reached this check.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(read.outcome, c.outcome);
    std::string expected = line;  // as with_size and the link write it
    // With size 0, as in the cases that end without a read, this empties the text, so a refused
    // file must leave no partial content behind. The link's case keeps all ten characters.
    expected.resize(c.size, '#');
    EXPECT_EQ(read.text, expected);
    EXPECT_EQ(read.error, c.error);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zarvel
