// The trace's file: a file there already is emptied only when the run writes its first line, a
// file made for a start that failed goes again, and a line is never left cut.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/frame_trace.h"
#include "base/errors.h"
#include "tests/support/test_files.h"

namespace zarvel {
namespace {

using testing_support::failure_of;
using testing_support::temporary_file;

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

FrameRecord step(std::uint64_t number) {
  FrameRecord record;
  record.step = number;
  record.width = 276;
  record.height = 90;
  return record;
}

TEST(FrameTrace, AStartThatFailsLeavesAnOldFileAndRemovesAMadeOne) {
  const auto old = temporary_file("old.jsonl");
  const auto made = temporary_file("made.jsonl");
  std::ofstream(old) << "old\n";
  std::filesystem::remove(made);
  {
    FrameTrace kept(old.string());
    FrameTrace dropped(made.string());
    EXPECT_TRUE(std::filesystem::exists(made)) << "made at once, so that a reader can open it";
  }
  EXPECT_EQ(contents(old), "old\n");
  EXPECT_FALSE(std::filesystem::exists(made));
  std::filesystem::remove(old);
}

TEST(FrameTrace, TheOldLinesGoWithTheFirstNewOneOrARunOfNoStep) {
  const auto path = temporary_file("t.jsonl");
  std::ofstream(path) << std::string(5000, 'x') << "\n";
  {
    FrameTrace trace(path.string());
    EXPECT_EQ(contents(path).size(), 5001u);
    trace.write(step(1));
    trace.close();
  }
  EXPECT_EQ(contents(path),
            "{\"step\":1,\"drawn\":false,\"size\":[276,90],\"phase\":null,\"alpha\":null,"
            "\"sound\":null,\"fists\":null}\n");
  {
    FrameTrace trace(path.string());
    trace.close();
  }
  EXPECT_EQ(contents(path), "");
  std::filesystem::remove(path);
}

// In a child process, which alone may write only 300 bytes a file: the fourth line does not
// fit, the run is told at once, and the file holds the three whole lines.
bool a_cut_line_is_taken_away(const std::filesystem::path& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{300, 300};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  FrameTrace trace(path.string());
  for (std::uint64_t i = 1; i <= 5; ++i) trace.write(step(i));
  const bool failed = trace.failed();
  const std::string failure = failure_of([&] { trace.close(); });
  const std::string text = contents(path);
  // Each line is 93 bytes: three whole ones, and none of the fourth.
  return failed && failure == "Cannot write " + path.string() + ": File too large" &&
         text.size() == 3 * 93 && text.ends_with("}\n") && text.find("{\"step\":3,") == 2 * 93;
}

TEST(FrameTraceDeathTest, AWriteThatFailsLeavesNoCutLine) {
  const auto path = temporary_file("cut.jsonl");
  EXPECT_EXIT(std::exit(a_cut_line_is_taken_away(path) ? 0 : 1), ::testing::ExitedWithCode(0), "");
  std::filesystem::remove(path);
}

TEST(FrameTrace, APipeNobodyReadsFailsAtOnce) {
  const auto path = temporary_file("pipe");
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(failure_of([&] { FrameTrace trace(path.string()); }),
            "Cannot write " + path.string() + ": nothing reads from this pipe");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zarvel
