// A new file for each picture in the pictures folder, named for the moment, that never takes
// the place of another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/picture_folder.h"
#include "base/errors.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() /
           ("zarvel-picture-file-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }

  fs::path home;
};

TEST_F(PictureFile, ANewFileNamedForTheMomentAndNeverAnExistingOne) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::time_t moment = 1'797'000'000;  // 2026-12-11 14:40:00 UTC
  const fs::path folder = home / "made on demand";
  const fs::path first = new_picture_file(folder, moment);
  EXPECT_EQ(first, folder / "zarvel-20261211-144000.png");
  EXPECT_TRUE(fs::is_regular_file(first)) << "the name is taken at once";
  std::ofstream(first) << "kept";
  const fs::path second = new_picture_file(folder, moment);
  const fs::path third = new_picture_file(folder, moment);
  EXPECT_EQ(second, folder / "zarvel-20261211-144000-2.png");
  EXPECT_EQ(third, folder / "zarvel-20261211-144000-3.png");
  std::ifstream kept(first);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(new_picture_file(folder, moment + 1), folder / "zarvel-20261211-144001.png");
}

TEST_F(PictureFile, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  std::ofstream(home / "a file") << "";
  try {
    new_picture_file(home / "a file" / "Pictures", 0);
    ADD_FAILURE() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(std::string(error.what())
                  .rfind("Cannot make " + (home / "a file" / "Pictures").string() + ": ", 0),
              0u)
        << error.what();
  }
}

// Of the pictures folder only the last part is made, and only where its parent is: a missing
// home is never made.
TEST_F(PictureFile, OnlyTheLastFolderIsEverMade) {
  const fs::path missing_home = home / "nonexistent" / "h";
  try {
    new_picture_file(missing_home / "Pictures", 0);
    ADD_FAILURE() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot make " + (missing_home / "Pictures").string() +
                                             ": the folder " + missing_home.string() +
                                             " does not exist");
  }
  EXPECT_FALSE(fs::exists(home / "nonexistent"));
  const fs::path made = new_picture_file(home / "Pictures/", 0);
  EXPECT_EQ(made.parent_path(), home / "Pictures");
  std::ofstream(home / "a file") << "";
  EXPECT_THROW(new_picture_file(home / "a file", 0), EOSError);
}

// A link in the way of a name is taken as a taken name: it is never followed to a file.
TEST_F(PictureFile, ALinkAtTheNameIsNeverFollowed) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const fs::path folder = home / "Pictures";
  fs::create_directories(folder);
  std::ofstream(home / "precious") << "kept";
  fs::create_symlink(home / "precious", folder / "zarvel-19700101-000000.png");
  fs::create_symlink(home / "nowhere", folder / "zarvel-19700101-000000-2.png");
  EXPECT_EQ(new_picture_file(folder, 0), folder / "zarvel-19700101-000000-3.png");
  EXPECT_EQ(fs::file_size(home / "precious"), 4u);
  EXPECT_FALSE(fs::exists(home / "nowhere"));
}

}  // namespace
}  // namespace zarvel
