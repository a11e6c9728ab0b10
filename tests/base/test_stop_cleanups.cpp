// The cleanups of a forced end: the live ones run, the ones taken back do not, and the result
// says whether an unfinished file was taken away. run_stop_cleanups ends the registry for the
// process, so each case runs in a child process of its own (a death test) and reports there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/stop_cleanups.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

class StopCleanups : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    folder_ = fs::temp_directory_path() / ("zarvel-stop-cleanups-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string made(const std::string& name) {
    const fs::path path = folder_ / name;
    std::ofstream(path) << "half";
    return path.string();
  }
  fs::path folder_;
};

// The child's exit code: 1 bit for the result, then whether each file is still there.
int outcome(bool took_away, const std::string& first, const std::string& second) {
  return (took_away ? 1 : 0) | (fs::exists(first) ? 2 : 0) | (fs::exists(second) ? 4 : 0);
}

TEST_F(StopCleanups, RemoveTheUnfinishedFilesOfLiveOutputsOnly) {
  const std::string unfinished = made("unfinished.png.tmp");
  const std::string finished = made("finished.png");
  EXPECT_EXIT(
      {
        const StopCleanup live(file_removal(unfinished));
        std::optional<StopCleanup> taken_back;
        taken_back.emplace(file_removal(finished));
        taken_back.reset();
        ::_exit(outcome(run_stop_cleanups(), unfinished, finished));
      },
      testing::ExitedWithCode(1 | 4), "");
}

TEST_F(StopCleanups, SayNothingWasTakenAwayWhenTheFilesWereAlreadyInPlace) {
  const std::string renamed_away = (folder_ / "gone.gif.tmp").string();
  const std::string other = made("other.txt");
  EXPECT_EXIT(
      {
        const StopCleanup live(file_removal(renamed_away));
        const StopCleanup nothing_to_do([] { return false; });
        ::_exit(outcome(run_stop_cleanups(), renamed_away, other));
      },
      testing::ExitedWithCode(4), "");
}

}  // namespace
}  // namespace zarvel
