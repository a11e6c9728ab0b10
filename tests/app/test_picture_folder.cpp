// Where PrintScreen and F12 save their pictures: the pictures folder as XDG's user-dirs.dirs
// names it (or ~/Pictures), and a new file named for the moment that never takes the place of
// another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/picture_folder.h"
#include "base/errors.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// Each test works in a home folder of its own under the temporary directory and with a map of
// variables that stands in for the process environment. SetUp() gives it only an empty .config and
// HOME. A test then adds files with write_user_dirs() or more variables, and hands environment()
// to pictures_folder(), which can see nothing of the real user's settings.
class PictureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() /
           ("zarvel-pictures-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder of the same name left by a run that was cut short would bring its old files into
    // this test.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    variables["HOME"] = home.string();
  }
  void TearDown() override { fs::remove_all(home); }

  // The lookup holds the fixture's pointer, not a copy of the map, so it sees later changes and
  // must not outlive the test. A variable that is not in the map gives nullopt, not an empty
  // string.
  EnvironmentLookup environment() const {
    return [this](std::string_view name) -> std::optional<std::string> {
      const auto found = variables.find(std::string(name));
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
  }
  void write_user_dirs(const fs::path& config, const std::string& text) const {
    fs::create_directories(config);
    // The unnamed stream closes at the end of the statement, so the text is in the file before
    // anything reads it.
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
  // In the "escaped characters" case the file itself holds $HOME/Mes \"images\" \$1 between the
  // outer quotes: $HOME is expanded, while \$1 must come out as a plain $1.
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
    // The cases share one home folder and one map, so the file and the variable of the case before
    // have to go first.
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (!c.user_dirs.empty()) write_user_dirs(home / ".config", c.user_dirs);
    variables.erase("XDG_PICTURES_DIR");
    if (!c.variable.empty()) variables["XDG_PICTURES_DIR"] = c.variable;
    // The parts are joined as strings because the / operator would take "/Bilder" as an absolute
    // path and drop the home folder. For "~" alone nothing is added.
    const fs::path expected = c.expected.starts_with("~")
                                  ? fs::path(home.string() + c.expected.substr(1))
                                  : fs::path(c.expected);
    EXPECT_EQ(pictures_folder(environment()), expected);
  }
}

TEST_F(PictureFolder, UserDirsIsReadFromXdgConfigHomeWhenSet) {
  // A decoy: were XDG_CONFIG_HOME ignored, the result would be "Not these". $HOME still means the
  // home folder, not "elsewhere".
  write_user_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Not these\"\n");
  write_user_dirs(home / "elsewhere", "XDG_PICTURES_DIR=\"$HOME/These\"\n");
  variables["XDG_CONFIG_HOME"] = (home / "elsewhere").string();
  EXPECT_EQ(pictures_folder(environment()), home / "These");
}

TEST_F(PictureFolder, ANewFileNamedForTheMomentAndNeverAnExistingOne) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::time_t moment = 1'797'000'000;  // 2026-12-11 14:40:00 UTC
  // Neither "made" nor "on demand" exists yet, so the first call has to make both levels.
  const fs::path folder = home / "made" / "on demand";
  const fs::path first = new_picture_file(folder, moment);
  EXPECT_EQ(first, folder / "zarvel-20261211-144000.png");
  EXPECT_TRUE(fs::is_regular_file(first)) << "the name is taken at once";
  // Gives the first file contents, so that a later call that emptied it would show below.
  std::ofstream(first) << "kept";
  const fs::path second = new_picture_file(folder, moment);
  const fs::path third = new_picture_file(folder, moment);
  EXPECT_EQ(second, folder / "zarvel-20261211-144000-2.png");
  EXPECT_EQ(third, folder / "zarvel-20261211-144000-3.png");
  std::ifstream kept(first);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  // One second later the plain name is free again, so there is no number at its end.
  EXPECT_EQ(new_picture_file(folder, moment + 1), folder / "zarvel-20261211-144001.png");
}

TEST_F(PictureFolder, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  // A plain file where a parent folder should be makes the folder impossible to create, whatever
  // rights the user has.
  std::ofstream(home / "a file") << "";
  try {
    new_picture_file(home / "a file" / "Pictures", 0);
    ADD_FAILURE() << "no error";
  } catch (const EOSError& error) {
    // rfind() from position 0 tests for a beginning; the system's own reason after it is left
    // open.
    EXPECT_EQ(std::string(error.what())
                  .rfind("Cannot make " + (home / "a file" / "Pictures").string() + ": ", 0),
              0u)
        << error.what();
  }
}

}  // namespace
}  // namespace zarvel
