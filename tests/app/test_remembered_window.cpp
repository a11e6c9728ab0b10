// The program on fakes with a settings folder: the window starts with the scale and fullscreen
// the file holds unless the command line says otherwise, and at the end what the user changed
// with the window's keys is written back (only that); a headless run never touches the file,
// and an unusable file is one line and changes nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/form1_definition.h"
#include "app/program.h"
#include "app/window_memory.h"
#include "base/text_output.h"
#include "platform/fake/fake_program_platform.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;
using testing_support::FakeProgramPlatform;

class RememberedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "zarvel-remembered-XXXXXX").string();
    folder_ = fs::path(::mkdtemp(name.data())) / "zarvel";
    file_ = folder_ / "window.conf";
  }
  void TearDown() override { fs::remove_all(folder_.parent_path()); }

  void store(const std::string& text) {
    fs::create_directories(folder_);
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string stored() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A run of a few frames; at the first wait the window's keys leave it at `chosen`, if given.
  int run(CommandLine options, std::optional<WindowChoice> chosen = std::nullopt) {
    options.seed = 1;
    options.frames = 4;
    platform_.settings_path = folder_;
    platform_.fake_events().on_wait = [this, chosen] {
      if (chosen) platform_.choice = *chosen;
    };
    errors_.str("");
    return run_program(options, platform_, form1_definition(), errors_);
  }

  fs::path folder_;
  fs::path file_;
  FakeProgramPlatform platform_;
  StringOutput errors_;
};

TEST_F(RememberedWindow, TheStoredChoiceStartsTheWindowUnlessTheCommandLineSaysOtherwise) {
  store("scale=3\nfullscreen=true\n");
  struct Case {
    std::vector<std::string_view> arguments;
    int scale;
    bool automatic;
    bool fullscreen;
  };
  const Case cases[] = {
      {{}, 3, false, true},
      {{"--scale", "1"}, 1, false, true},
      {{"--scale", "auto"}, 1, true, true},
      {{"--fullscreen"}, 3, false, true},
      {{"--seed", "4"}, 3, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(parse_command_line(c.arguments)), 0);
    EXPECT_EQ(errors_.str(), "");
    EXPECT_EQ(platform_.window.scale, c.scale) << c.arguments.size();
    EXPECT_EQ(platform_.window.automatic_scale, c.automatic);
    EXPECT_EQ(platform_.window.fullscreen, c.fullscreen);
  }
  EXPECT_EQ(stored(), "scale=3\nfullscreen=true\n") << "nothing was changed, nothing written";
}

TEST_F(RememberedWindow, OnlyWhatTheKeysChangedIsWrittenBack) {
  // No file yet: a first start. Ctrl+= twice makes the file.
  EXPECT_EQ(run({}, WindowChoice{3, false}), 0);
  EXPECT_EQ(errors_.str(), "");
  EXPECT_EQ(parse_window_memory(stored()), (WindowChoice{3, false}));
  // --scale 5 for one run, then F11: the file takes the fullscreen, and keeps its own scale.
  EXPECT_EQ(run(parse_command_line(std::vector<std::string_view>{"--scale", "5"}),
                WindowChoice{5, true}),
            0);
  EXPECT_EQ(parse_window_memory(stored()), (WindowChoice{3, true}));
  // Esc, then Ctrl+0.
  EXPECT_EQ(run({}, WindowChoice{1, false}), 0);
  EXPECT_EQ(parse_window_memory(stored()), (WindowChoice{1, false}));
}

TEST_F(RememberedWindow, AnUnusableFileIsOneLineAndTheToyRunsAsIfThereWereNone) {
  store("scale=two\n");
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(errors_.str(), "zarvel: ignoring the window's saved settings in " + file_.string() +
                               ": line 1: the scale must be a whole number from 1 to 16, not "
                               "\"two\"\n");
  EXPECT_EQ(platform_.window.scale, 1);
  EXPECT_FALSE(platform_.window.fullscreen);
  EXPECT_GT(platform_.fake_display().presentations.size(), 0u);
  EXPECT_EQ(stored(), "scale=two\n") << "left alone while nothing was chosen";
  // A choice made with the keys replaces it with a good one.
  EXPECT_EQ(run({}, WindowChoice{2, false}), 0);
  EXPECT_EQ(parse_window_memory(stored()), (WindowChoice{2, false}));
}

TEST_F(RememberedWindow, AFileThatCannotBeWrittenIsOneLineAndTheExitCodeStays) {
  fs::create_directories(folder_.parent_path());
  std::ofstream(folder_) << "a file where the folder goes";
  EXPECT_EQ(run({}, WindowChoice{2, false}), 0);
  EXPECT_EQ(errors_.str(), "zarvel: Cannot save the window's settings in " + file_.string() +
                               ": Not a directory.\n");
}

TEST_F(RememberedWindow, AHeadlessRunNeitherReadsNorWritesIt) {
  store("scale=nonsense\n");
  CommandLine options;
  options.headless = true;
  EXPECT_EQ(run(options, WindowChoice{4, true}), 0);
  EXPECT_EQ(errors_.str(), "") << "the file was read";
  EXPECT_EQ(stored(), "scale=nonsense\n");
}

}  // namespace
}  // namespace zarvel
