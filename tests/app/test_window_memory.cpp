// The window's memory file: its text both ways, a table of malformed texts (each one line and
// ignored), the bounded, non-blocking read of what is not a small regular file, and the
// replacing write (whole or not at all, never making more than the two folders it lives in).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/window_memory.h"
#include "base/errors.h"
#include "base/text_output.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary directory and deletes it when the
// test's scope ends, also after a failed ASSERT, which returns early. The tests use real files
// because modes, FIFOs and replaced files are part of what they check.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp overwrites the six X's in place with a unique suffix, so the name must be a mutable
    // string and not a literal.
    std::string name = (fs::temp_directory_path() / "zarvel-window-memory-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
  }
  // Owner access comes back first, since remove_all cannot empty a folder it may not write. This
  // reopens the top folder only; a test that locks a folder further down must unlock it itself.
  // The error_code overloads keep a failed cleanup from throwing out of the destructor.
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_text(const fs::path& file, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the caller goes on. The folder must already exist, as a stream makes none.
  std::ofstream(file, std::ios::binary) << text;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowMemory, ReadsWhatItWritesAndWhatAPersonMightWrite) {
  // Both ends of the scale's range, 1 and 16, and both fullscreen values go out as text and must
  // come back equal.
  for (const WindowChoice choice : {WindowChoice{1, false}, WindowChoice{16, true},
                                    WindowChoice{3, false}}) {
    EXPECT_EQ(parse_window_memory(window_memory_text(choice)), choice);
  }
  struct Case {
    const char* text;
    WindowChoice choice;
  };
  // A key that is absent keeps its default, scale 1 or fullscreen false, so the empty text gives
  // {1, false}. Keys may come in either order, and blanks around key and value, like a carriage
  // return at the line's end, are dropped.
  const Case cases[] = {
      {"", {1, false}},
      {"# nothing chosen yet\n\n", {1, false}},
      {"scale=4", {4, false}},  // no last newline
      {"fullscreen=true\n", {1, true}},
      {"  scale =  7 \r\nfullscreen\t= false\r\n", {7, false}},
      {"fullscreen=true\nscale=2\n", {2, true}},
      {"scale=2\ncolour=blue\n", {2, false}},  // a later version's key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_window_memory(c.text), c.choice) << c.text;
  }
}

TEST(WindowMemory, MalformedTextsNameTheLineAndWhatIsWrong) {
  // The text is a std::string because one case holds a NUL: its 9 bytes are given by length, where
  // a plain C string would end after "scale=2".
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"scale=0\n", "line 1: the scale must be a whole number from 1 to 16, not \"0\""},
      {"scale=17\n", "line 1: the scale must be a whole number from 1 to 16, not \"17\""},
      {"\nscale=-2\n", "line 2: the scale must be a whole number from 1 to 16, not \"-2\""},
      {"scale=+2\n", "line 1: the scale must be a whole number from 1 to 16, not \"+2\""},
      {"scale=2x\n", "line 1: the scale must be a whole number from 1 to 16, not \"2x\""},
      {"scale=\n", "line 1: the scale must be a whole number from 1 to 16, not \"\""},
      {"scale=99999999999999999999\n",
       "line 1: the scale must be a whole number from 1 to 16, not \"99999999999999999999\""},
      {"scale=1 2\n", "line 1: the scale must be a whole number from 1 to 16, not \"1 2\""},
      {"fullscreen=yes\n", "line 1: fullscreen must be true or false, not \"yes\""},
      {"fullscreen=TRUE\n", "line 1: fullscreen must be true or false, not \"TRUE\""},
      {"scale=2\nscale=3\n", "line 2: a second scale"},
      {"fullscreen=true\nfullscreen=true\n", "line 2: a second fullscreen"},
      {"scale 2\n", "line 1: expected key=value, not \"scale 2\""},
      {"=2\n", "line 1: a value without a key"},
      {std::string("scale=2\0\n", 9), "line 1: a NUL byte"},
      {"\x89PNG\r\n\x1a\n", "line 1: expected key=value, not \"?PNG\""},
      {"fullscreen=" + std::string(40, 'x') + "\n",
       "line 1: fullscreen must be true or false, not \"" + std::string(24, 'x') + "...\""},
  };
  for (const Case& c : cases) {
    try {
      parse_window_memory(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const WindowMemoryError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.text;
    }
  }
}

TEST(WindowMemory, AMissingFileIsSilentAndAnUnusableOneIsOneLine) {
  TemporaryFolder folder;
  StringOutput errors;
  EXPECT_EQ(read_window_memory(folder.path() / "window.conf", errors), std::nullopt);
  EXPECT_EQ(errors.str(), "") << "a first start says nothing";

  const fs::path file = folder.path() / "window.conf";
  write_text(file, "scale=3\nfullscreen=true\n");
  EXPECT_EQ(read_window_memory(file, errors), (WindowChoice{3, true}));
  EXPECT_EQ(errors.str(), "");

  // Nothing ever opens this FIFO for writing, so an ordinary blocking open for reading would hang
  // the test here.
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path long_file = folder.path() / "long";
  // The first line is valid, but the file has 8 + 512 = 520 bytes: one that is too long is refused
  // whole, not read up to the limit.
  write_text(long_file, "scale=2\n" + std::string(kLargestWindowMemoryFile, '#'));
  const fs::path at_limit = folder.path() / "at-limit";
  // 9 bytes before the filling, limit - 10 of filling and 1 newline make exactly the limit, the
  // largest size still read.
  write_text(at_limit, "scale=2\n#" + std::string(kLargestWindowMemoryFile - 10, '#') + "\n");
  ASSERT_EQ(fs::file_size(at_limit), kLargestWindowMemoryFile);
  const fs::path malformed = folder.path() / "malformed";
  write_text(malformed, "scale=2\nfullscreen=maybe\n");
  struct Case {
    fs::path path;
    std::string reason;  // empty: read
  };
  const Case cases[] = {
      {folder.path(), "not a regular file"},  // a folder
      {fifo, "not a regular file"},           // opened without waiting for a writer
      {"/dev/zero", "not a regular file"},    // never read at all
      {long_file, "longer than 512 bytes"},
      {malformed, "line 2: fullscreen must be true or false, not \"maybe\""},
      {at_limit, ""},
  };
  for (const Case& c : cases) {
    // A fresh output for each case, so the comparison also proves that exactly one line was
    // written.
    StringOutput lines;
    const std::optional<WindowChoice> read = read_window_memory(c.path, lines);
    if (c.reason.empty()) {
      EXPECT_EQ(read, (WindowChoice{2, false})) << c.path;
      EXPECT_EQ(lines.str(), "");
    } else {
      EXPECT_EQ(read, std::nullopt) << c.path;
      // A reason that ends in a quoted value gets no full stop after it; the others do.
      const std::string stop = c.reason.back() == '"' ? "" : ".";
      EXPECT_EQ(lines.str(), "zarvel: ignoring the window's saved settings in " +
                                 c.path.string() + ": " + c.reason + stop + "\n");
    }
  }
  if (::geteuid() != 0) {  // root reads any file
    fs::permissions(file, fs::perms::none);
    StringOutput lines;
    EXPECT_EQ(read_window_memory(file, lines), std::nullopt);
    EXPECT_EQ(lines.str(), "zarvel: ignoring the window's saved settings in " + file.string() +
                               ": Permission denied.\n");
  }
}

TEST(WindowMemory, TheWriteMakesTheTwoFoldersPrivateAndReplacesTheFileWhole) {
  TemporaryFolder home;
  const fs::path file = home.path() / ".config" / "zarvel" / "window.conf";
  write_window_memory(file, {5, true});
  EXPECT_EQ(read_text(file), "# zarvel's window, as its keys last left it.\nscale=5\n"
                             "fullscreen=true\n");
  // The exact modes matter: under the common umask 022, folders and files made with default modes
  // would be readable by others.
  for (const fs::path& folder : {file.parent_path(), file.parent_path().parent_path()}) {
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A second write replaces the first, through a new file: a reader never meets half of it,
  // and nothing is left beside it.
  std::ifstream opened_before(file);
  // The stream opened just before still refers to the old file and has read nothing yet. If the
  // write reused that file, the stream would find scale=2 below.
  write_window_memory(file, {2, false});
  EXPECT_EQ(parse_window_memory(read_text(file)), (WindowChoice{2, false}));
  const std::string old_text{std::istreambuf_iterator<char>(opened_before), {}};
  EXPECT_NE(old_text.find("scale=5"), std::string::npos) << "the old file was written over";
  // One entry means that the new file took the old one's name and no temporary file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
            1);
}

TEST(WindowMemory, AWriteThatCannotBeDoneSaysWhyAndMakesNothingAboveTheConfigFolder) {
  TemporaryFolder root;
  // A home folder that does not exist is never made.
  const fs::path missing_home = root.path() / "nonexistent" / "h";
  const fs::path file = missing_home / ".config" / "zarvel" / "window.conf";
  // Caught by hand because the message is checked too: it names both the file wanted and the first
  // folder that could not be made.
  try {
    write_window_memory(file, {2, false});
    ADD_FAILURE() << "wrote under a missing home";
  } catch (const EOSError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot save the window's settings in " + file.string() + ": cannot make " +
                  (missing_home / ".config").string() + ": No such file or directory");
  }
  EXPECT_FALSE(fs::exists(root.path() / "nonexistent"));

  // The settings folder is a file: the old file elsewhere is left alone, nothing is left over.
  const fs::path blocked = root.path() / "config" / "zarvel";
  fs::create_directories(blocked.parent_path());
  // A regular file stands where the settings folder belongs, so the write must fail without
  // replacing it.
  write_text(blocked, "not a folder");
  EXPECT_THROW(write_window_memory(blocked / "window.conf", {2, false}), EOSError);
  EXPECT_EQ(read_text(blocked), "not a folder");

  if (::geteuid() != 0) {
    const fs::path folder = root.path() / "locked" / "zarvel";
    fs::create_directories(folder);
    write_text(folder / "window.conf", "scale=4\n");
    // Without write permission no new file can be made in the folder, though window.conf itself
    // stays writable. The write must therefore throw and not fall back to changing the old file in
    // place. Read and search permission remain for the check that follows. Root passes over such
    // modes, hence the condition.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(write_window_memory(folder / "window.conf", {2, false}), EOSError);
    EXPECT_EQ(read_text(folder / "window.conf"), "scale=4\n");
    // The destructor unlocks only the root folder, so without this it could not delete window.conf
    // in here.
    fs::permissions(folder, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace zarvel
