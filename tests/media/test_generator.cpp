// The media in the tree are exactly what the generator makes: it is run into a fresh
// directory and every file it writes is compared byte for byte with media/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/joined.h"
#include "media_test_support.h"

#ifndef ZARVEL_MAKE_MEDIA
#error "ZARVEL_MAKE_MEDIA must name the built generator (see tests/media/media_tests.cmake)"
#endif

namespace zarvel::testing {
namespace {

// Runs the built generator through the shell into a scratch directory and checks its exit status
// and its output. The fixture clears that directory around each test, so what is found there was
// written by this run. Comparing by name finds a missing or changed file; counting the entries
// finds an extra one.
constexpr const char* kMediaFiles[] = {"zarvel.bmp",   "pesnica1.ico", "pesnica2.ico",
                                       "pesnica3.ico", "pesnica4.ico", "roll2.wav",
                                       "snaretun.wav", "cimbroll.wav"};

class GeneratedMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart.
    directory_ = std::filesystem::temp_directory_path() /
                 ("zarvel_make_media_test_" + std::to_string(::getpid()));
    // The directory is removed but not created, so the generator is given a path that does not
    // exist.
    std::filesystem::remove_all(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // The arguments reach the shell as they stand, so callers quote paths themselves and may add a
  // redirection.
  int run_generator(const std::string& arguments) const {
    const std::string command = std::string("'") + ZARVEL_MAKE_MEDIA + "' " + arguments;
    return std::system(command.c_str());
  }

  std::filesystem::path directory_;
};

TEST_F(GeneratedMedia, AreByteIdenticalToTheTreesMedia) {
  ASSERT_EQ(run_generator(joined("'", directory_.string(), "'")), 0);
  std::size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    (void)entry;
    ++written;
  }
  EXPECT_EQ(written, std::size(kMediaFiles));
  for (const char* name : kMediaFiles) {
    SCOPED_TRACE(name);
    const Bytes made = read_file(directory_ / name);
    const Bytes kept = read_media(name);
    // Without this, two empty reads would compare equal.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.size(), kept.size());
    EXPECT_TRUE(made == kept) << "media/" << name << " differs from what the generator makes; "
                              << "run zarvel_make_media media";
  }
}

TEST_F(GeneratedMedia, GeneratorRejectsAMissingDirectoryArgument) {
  // The shell consumes the redirection, so the generator gets no argument.
  EXPECT_NE(run_generator("2>/dev/null"), 0);
}

}  // namespace
}  // namespace zarvel::testing
