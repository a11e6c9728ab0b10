// A run's output file: the old file stays whole until the new one takes its name, links stay
// links, devices and pipes are written as they are, and one place has one key however it is
// named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "pixels/output_file.h"
#include "tests/support/test_files.h"

namespace zarvel {
namespace {

using testing_support::failure_of;
using testing_support::temporary_file;
namespace fs = std::filesystem;

// Drives OutputFile and find_output_place against real files, links, pipes and devices, most of
// them in a scratch folder that the fixture makes afresh for each test. A test writes through the
// stream, ends with close, discard or plain destruction, and then looks at the result from
// outside: the bytes, the names left in the folder, the mode. Inner scopes matter here, because
// the destructor has to run before the folder is listed, or an unfinished file could still be
// there.
std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before put returns.
void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests index the list and compare it whole.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const fs::path& path) {
  // Zeroed first, so a failed stat gives mode 0 and fails the comparison instead of reading
  // garbage.
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

void write_text(OutputFile& file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file.stream());
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = temporary_file("folder");
    // Leftovers of an earlier run would upset the checks on names; a missing folder is no error
    // here.
    fs::remove_all(folder);
    fs::create_directory(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(OutputFileTest, TheOldFileStaysUntilTheNewOneIsWhole) {
  const auto path = folder / "o.png";
  put(path, "old");
  ::chmod(path.c_str(), 0640);
  {
    OutputFile file(path.string());
    write_text(file, "new");
    // Pushes the text out of the stdio buffer, so the old contents below are not just a matter of
    // nothing having been written yet.
    std::fflush(file.stream());
    EXPECT_EQ(contents(path), "old");
    // Must stop the test on failure, since the next line reads entry 1. The plain name sorts
    // before its own longer form, so the unfinished file is entry 1.
    ASSERT_EQ(names_in(folder).size(), 2u);
    EXPECT_EQ(names_in(folder)[1].rfind("o.png.zarvel-unfinished-", 0), 0u) << names_in(folder)[1];
    EXPECT_EQ(file.close(), 0);
  }
  EXPECT_EQ(contents(path), "new");
  // Mode 0640 is not what a new file gets under the common mask 022 (0644), so it has to be
  // carried over from the old file.
  EXPECT_EQ(mode_of(path), 0640u) << "a replaced file keeps its mode";
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"o.png"});
}

TEST_F(OutputFileTest, ADiscardedOrDroppedFileLeavesTheOldOneAndNothingBeside) {
  const auto path = folder / "o.gif";
  put(path, "old");
  {
    OutputFile discarded(path.string());
    write_text(discarded, "new");
    discarded.discard();
    // Never closed or discarded: the destructor at the end of the scope must clean up alone.
    OutputFile dropped(path.string());
    write_text(dropped, "new");
  }
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"o.gif"});
  { OutputFile never(path.string() + "-new"); }
  // For a name that did not exist before, not even an empty file may stay.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"o.gif"});
}

TEST_F(OutputFileTest, ANewFileGetsTheModeOfAnyNewFile) {
  // The mask belongs to the whole process, so it is set for a known result (0666 without 022 is
  // 0644) and put back before the check.
  const mode_t mask = ::umask(022);
  {
    OutputFile file((folder / "n").string());
    EXPECT_EQ(file.close(), 0);
  }
  ::umask(mask);
  EXPECT_EQ(mode_of(folder / "n"), 0644u);
}

TEST_F(OutputFileTest, ThroughALinkTheLinkStaysAndItsFileIsReplaced) {
  fs::create_directory(folder / "real");
  put(folder / "real" / "t", "old");
  // Relative targets count from the link's own folder, not from the working directory.
  fs::create_symlink("real/t", folder / "link");
  fs::create_symlink("real/new", folder / "dangling");
  for (const char* name : {"link", "dangling"}) {
    OutputFile file((folder / name).string());
    write_text(file, "new");
    EXPECT_EQ(file.close(), 0);
  }
  // Reads the link's stored text, which would fail had a regular file taken the link's name.
  EXPECT_EQ(fs::read_symlink(folder / "link"), "real/t");
  EXPECT_EQ(fs::read_symlink(folder / "dangling"), "real/new");
  EXPECT_EQ(contents(folder / "real" / "t"), "new");
  EXPECT_EQ(contents(folder / "real" / "new"), "new");
  EXPECT_EQ(names_in(folder / "real"), (std::vector<std::string>{"new", "t"}));
}

TEST_F(OutputFileTest, DevicesAndPipesAreWrittenAsTheyAre) {
  {
    OutputFile null("/dev/null");
    write_text(null, "nothing");
    EXPECT_EQ(null.close(), 0);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  {
    OutputFile full("/dev/full");
    write_text(full, "nothing");
    // write_text ignores what fwrite returns, so close has to report the failure, as an errno
    // value and not an exception.
    EXPECT_EQ(full.close(), ENOSPC);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  const auto pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // An ordinary blocking open would wait here for a reader; the constructor must fail instead.
  EXPECT_EQ(failure_of([&] { OutputFile file(pipe.string()); }),
            "Cannot write " + pipe.string() + ": nothing reads from this pipe");
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(OutputFileTest, PlacesThatCannotBeWrittenFailWithTheirReason) {
  // The link names itself, so resolving it never ends.
  fs::create_symlink("loop", folder / "loop");
  put(folder / "plain", "x");
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder.string(), "Is a directory"},
      {folder.string() + "/", "Is a directory"},
      {(folder / ".").string(), "Is a directory"},
      {(folder / "missing" / "o").string(), "No such file or directory"},
      {(folder / "missing").string() + "/", "No such file or directory"},
      {(folder / "plain").string() + "/", "Not a directory"},
      {(folder / "plain" / "o").string(), "Not a directory"},
      {(folder / "loop").string(), "Too many levels of symbolic links"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    // Construction alone must throw; nothing is written or closed.
    EXPECT_EQ(failure_of([&] { OutputFile file(c.path); }),
              "Cannot write " + c.path + ": " + c.reason);
  }
  // No failed attempt may create the missing folder or leave an unfinished file.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"loop", "plain"}));
}

TEST_F(OutputFileTest, OnePlaceHowEverItIsNamed) {
  fs::create_directory(folder / "sub");
  fs::create_symlink("o", folder / "link");
  const auto place = [&](const fs::path& path) { return find_output_place(path.string()); };
  // In the first pass "o" is absent and the link dangles, so sameness cannot rest on the identity
  // of an existing file; in the second it can.
  for (const bool exists : {false, true}) {
    if (exists) put(folder / "o", "x");
    const OutputPlace o = place(folder / "o");
    EXPECT_EQ(o.exists, exists);
    EXPECT_TRUE(o.replaceable);
    for (const fs::path& other :
         {folder / "." / "o", folder / "sub" / ".." / "o", folder / "link"}) {
      EXPECT_TRUE(same_output_place(o, place(other))) << other << (exists ? " (there)" : "");
    }
    EXPECT_FALSE(same_output_place(o, place(folder / "p")));
  }
  // A pipe is known by its identity; a character device keeps nothing to overwrite, and takes
  // any number of outputs.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", folder / "pipe-link");
  const OutputPlace pipe = place(folder / "pipe");
  EXPECT_FALSE(pipe.replaceable);
  EXPECT_TRUE(same_output_place(pipe, place(folder / "pipe-link")));
  EXPECT_FALSE(same_output_place(pipe, place(folder / "o")));
  const OutputPlace null = place("/dev/null");
  EXPECT_FALSE(null.replaceable);
  // Even the same path twice is not the same place for a character device, so the comparison is
  // not reflexive.
  EXPECT_FALSE(same_output_place(null, place("/dev/null")));
}

}  // namespace
}  // namespace zarvel
