// Where PrintScreen and F12 save their pictures on the Linux desktop: the pictures folder as
// XDG's user-dirs.dirs names it (or ~/Pictures). user-dirs.dirs is anyone's file: it is read
// bounded and never blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/errors.h"
#include "platform/linux/xdg_pictures_folder.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

class PictureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart, the test's name the tests
    // of one program.
    home = fs::temp_directory_path() /
           ("zarvel-pictures-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder under the same process id; remove_all does
    // nothing when there is none.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    variables["HOME"] = home.string();
  }
  void TearDown() override { fs::remove_all(home); }

  // The lookup holds the fixture's pointer, not a copy of the map: it sees variables changed after
  // it was made and must not outlive the fixture. An unset name gives nullopt, which differs from
  // one set to an empty string.
  EnvironmentLookup environment() const {
    return [this](std::string_view name) -> std::optional<std::string> {
      const auto found = variables.find(std::string(name));
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
  }
  // Replaces any earlier file in that folder. The stream is a temporary, so the text is flushed
  // and closed before the function returns and the code under test reads it. $HOME in the text is
  // written as it stands, for the reader to expand.
  void write_user_dirs(const fs::path& config, const std::string& text) const {
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  fs::path home;
  std::map<std::string, std::string> variables;
};

TEST_F(PictureFolder, TheFolderAsUserDirsNamesIt) {
  struct Case {
    std::string name;
    std::string user_dirs;  // written to ~/.config/user-dirs.dirs unless empty
    std::string variable;   // XDG_PICTURES_DIR in the environment unless empty
    std::string expected;   // "~" stands for the home folder
  };
  // Where several sources speak, the file comes first, then the environment, then ~/Pictures. In
  // the row of escaped characters the file holds \" and \$, and each loses its backslash. The row
  // of forms not allowed has one value without quotes and one quoted but relative; with neither
  // usable, the default is left.
  const Case cases[] = {
      {"nothing set", "", "", "~/Pictures"},
      {"in the home folder",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "", "~/Bilder"},
      {"an absolute path", "XDG_PICTURES_DIR=\"/srv/pictures\"\n", "", "/srv/pictures"},
      {"escaped characters", "XDG_PICTURES_DIR=\"$HOME/Mes \\\"images\\\" \\$1\"\n", "",
       "~/Mes \"images\" $1"},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "", "~"},
      {"the last line wins",
       "XDG_PICTURES_DIR=\"$HOME/First\"\n  XDG_PICTURES_DIR=\"$HOME/Second\"  \n", "", "~/Second"},
      {"a commented line is no value", "#XDG_PICTURES_DIR=\"$HOME/Old\"\n", "", "~/Pictures"},
      {"a form the file does not allow", "XDG_PICTURES_DIR=Pictures\nXDG_PICTURES_DIR=\"x/y\"\n",
       "", "~/Pictures"},
      {"the environment when the file says nothing", "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
       "/data/pictures", "/data/pictures"},
      {"the file before the environment", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/data/pictures",
       "~/Fotos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty user_dirs means no file at all, so the last row's file has to go; removing a
    // missing one is no error.
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (!c.user_dirs.empty()) write_user_dirs(home / ".config", c.user_dirs);
    variables.erase("XDG_PICTURES_DIR");
    if (!c.variable.empty()) variables["XDG_PICTURES_DIR"] = c.variable;
    // Joined as strings, since operator/ with "/Bilder" would drop the home folder and give
    // /Bilder. "~" alone leaves an empty rest, hence the home folder itself.
    const fs::path expected = c.expected.starts_with("~")
                                  ? fs::path(home.string() + c.expected.substr(1))
                                  : fs::path(c.expected);
    EXPECT_EQ(xdg_pictures_folder(environment()).path, expected);
  }
}

// Both folders hold a valid file with a different value, so the answer shows which one was read.
TEST_F(PictureFolder, UserDirsIsReadFromXdgConfigHomeWhenSet) {
  write_user_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Not these\"\n");
  write_user_dirs(home / "elsewhere", "XDG_PICTURES_DIR=\"$HOME/These\"\n");
  variables["XDG_CONFIG_HOME"] = (home / "elsewhere").string();
  EXPECT_EQ(xdg_pictures_folder(environment()).path, home / "These");
}

// A value of user-dirs.dirs, read in one pass whatever the text: only the forms the file
// allows, never one cut at a NUL, never one of $HOME without a home.
TEST(UserDirsText, OnlyTheValuesTheFileAllows) {
  const fs::path home = "/home/someone";
  struct Case {
    std::string name;
    std::string text;
    bool with_home;
    std::optional<fs::path> expected;
  };
  // Far longer than a file name may be on Linux, which does not matter here: the path is only
  // compared, never opened.
  const std::string long_folder(100'000, 'x');
  // The texts with a NUL give their length (28 and 44 bytes), as a string made from the bare
  // literal would end at the NUL. Paths compare part by part, so $HOME//P equals home / "P" even
  // with both slashes kept; a slash at the end does count, so "$HOME/" must come back without it.
  const Case cases[] = {
      {"empty", "", true, std::nullopt},
      {"no line end at the end", "XDG_PICTURES_DIR=\"$HOME/P\"", true, home / "P"},
      {"Windows line ends", "XDG_PICTURES_DIR=\"$HOME/P\"\r\n", true, home / "P"},
      {"a NUL in the value", std::string("XDG_PICTURES_DIR=\"/srv/a\0b\"\n", 28), true,
       std::nullopt},
      {"a NUL elsewhere in the file",
       std::string("XDG_MUSIC_DIR=\"\0\"\nXDG_PICTURES_DIR=\"/srv/p\"\n", 44), true, "/srv/p"},
      {"$HOME without a home", "XDG_PICTURES_DIR=\"$HOME/P\"\n", false, std::nullopt},
      {"an absolute path without a home", "XDG_PICTURES_DIR=\"/srv/p\"\n", false, "/srv/p"},
      {"$HOME and more slashes", "XDG_PICTURES_DIR=\"$HOME//P\"\n", true, home / "P"},
      {"$HOME and a slash", "XDG_PICTURES_DIR=\"$HOME/\"\n", true, home},
      {"$HOMEWORK is no $HOME", "XDG_PICTURES_DIR=\"$HOMEWORK/P\"\n", true, std::nullopt},
      {"a lone quote", "XDG_PICTURES_DIR=\"\n", true, std::nullopt},
      {"an escape at the end", "XDG_PICTURES_DIR=\"/srv/p\\\"\n", true, std::nullopt},
      {"a very long line", "XDG_PICTURES_DIR=\"/" + long_folder + "\"\n", true,
       fs::path("/" + long_folder)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<fs::path> found =
        pictures_dir_in_user_dirs(c.text, c.with_home ? std::optional(home) : std::nullopt);
    EXPECT_EQ(found, c.expected);
  }
}

// What read_user_dirs makes of whatever is at the path (the bounded read itself is
// base/small_file.h's, tested in tests/base): the text, or the reason it was ignored.
TEST_F(PictureFolder, UserDirsIsReadBoundedAndEachIgnoredOneSaysWhy) {
  const fs::path path = home / ".config" / "user-dirs.dirs";
  const std::string line = "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
  struct Case {
    std::string name;
    std::function<void()> make;
    // Missing and ignored files both give no text; only the reason tells them apart.
    std::optional<std::string> text;  // nothing when ignored or missing
    std::string because;              // what the reason says, empty for none
  };
  // Opening a FIFO for reading normally waits for a writer, so a reader that blocks would hang
  // this test rather than fail it. The link to itself fails in the system's path lookup, and the
  // reason is the system's own error text.
  const Case cases[] = {
      {"missing", [] {}, std::nullopt, ""},
      {"a regular file", [&] { std::ofstream(path) << line; }, line, ""},
      {"one byte over the limit",
       [&] { std::ofstream(path) << std::string(kMostUserDirsBytes + 1, '#'); }, std::nullopt,
       "it is larger than 16 KiB"},
      {"a FIFO without a writer", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, std::nullopt,
       "it is not a regular file"},
      {"a link to itself", [&] { fs::create_symlink(path, path); }, std::nullopt,
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears whatever kind of file the last row made: mkfifo and create_symlink fail when the name
    // is taken. remove_all deletes a link itself, not its target.
    fs::remove_all(home / ".config");
    fs::create_directories(home / ".config");
    c.make();
    const UserDirsText read = read_user_dirs(path);
    EXPECT_EQ(read.text, c.text);
    if (c.because.empty()) {
      EXPECT_EQ(read.ignored_because, "");
    } else {
      EXPECT_EQ(read.ignored_because, "Ignoring " + path.string() + ": " + c.because);
    }
  }
}

// A user-dirs.dirs that cannot be read leaves the next choice, with one note saying why.
TEST_F(PictureFolder, AnUnreadableUserDirsIsNotedAndTheNextChoiceTaken) {
  // /dev/zero never ends, so reading it to the end of the file would not return. The link is
  // followed, and what it leads to is judged.
  fs::create_symlink("/dev/zero", home / ".config" / "user-dirs.dirs");
  const PicturesFolder found = xdg_pictures_folder(environment());
  EXPECT_EQ(found.path, home / "Pictures");
  // Stops the test here when the count is wrong, as notes[0] is read next.
  ASSERT_EQ(found.notes.size(), 1u);
  EXPECT_NE(found.notes[0].find("user-dirs.dirs: it is not a regular file"), std::string::npos)
      << found.notes[0];
}

// A relative HOME or XDG folder is no folder at all: nothing is ever found under the working
// folder; only an absolute folder from elsewhere is taken.
TEST_F(PictureFolder, RelativeFoldersAreIgnored) {
  // In "config" without the dot, where no default looks: this file counts only once
  // XDG_CONFIG_HOME names its folder further down.
  write_user_dirs(home / "config", "XDG_PICTURES_DIR=\"/srv/from-user-dirs\"\n");
  variables["HOME"] = "relative/home";
  // Caught by hand rather than with EXPECT_THROW, so that the message can be compared too.
  try {
    xdg_pictures_folder(environment());
    ADD_FAILURE() << "a relative home was taken";
  } catch (const EOSError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot find the pictures folder: HOME (relative/home) is not an absolute path");
  }
  // Now all three variables are relative, and still none is taken.
  variables["XDG_PICTURES_DIR"] = "relative/pictures";
  variables["XDG_CONFIG_HOME"] = "relative/config";
  EXPECT_THROW(xdg_pictures_folder(environment()), EOSError);
  // One absolute folder in the environment is enough, even while HOME stays relative.
  variables["XDG_PICTURES_DIR"] = "/srv/pictures";
  EXPECT_EQ(xdg_pictures_folder(environment()).path, "/srv/pictures");
  // The file now outranks /srv/pictures; its own value is absolute and so needs no HOME.
  variables["XDG_CONFIG_HOME"] = (home / "config").string();
  EXPECT_EQ(xdg_pictures_folder(environment()).path, "/srv/from-user-dirs");
  // With a good HOME again and the environment's folder erased, Fotos can come only from
  // ~/.config/user-dirs.dirs.
  variables["HOME"] = home.string();
  variables["XDG_CONFIG_HOME"] = "relative/config";
  variables.erase("XDG_PICTURES_DIR");
  write_user_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  EXPECT_EQ(xdg_pictures_folder(environment()).path, home / "Fotos")
      << "a relative XDG_CONFIG_HOME is as if unset";
}

}  // namespace
}  // namespace zarvel
