// The picture keys' saver: the frame copied at the press, written on the saver's own thread,
// reported in the order of the presses; a burst beyond its buffers skipped with one line, and
// the run's end waiting a bounded time.
#include "app/picture_saver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/text_output.h"

namespace zarvel {
namespace {

using namespace std::chrono_literals;

// A writer that holds every write until opened, and says what it was given.
struct Gate {
  // Guards open, started and written, which the test's thread and the saver's thread share.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  // Counts writes that have entered the writer, not finished ones, so a test can tell that the
  // saver's thread is held at the gate.
  int started = 0;
  std::vector<std::string> written;

  void let_through() {
    const std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  // The five seconds turn a thread that does not start into a failure instead of a hang. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  void wait_for_start(int count) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return started >= count; }));
  }
};

// The writer holds its own share of the gate, so a thread the saver has given up can still lock it
// after the saver is gone.
PictureWriter gated_writer(const std::shared_ptr<Gate>& gate) {
  return
      [gate](const Surface& frame, int scale, std::time_t moment, std::vector<std::string>& notes) {
        std::unique_lock lock(gate->mutex);
        ++gate->started;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
        // The name records all that the writer was given: moment 10, a 6x4 frame, scale 2 and a
        // first pixel of 1 become "10:6x4*2=1".
        const std::string name = std::to_string(moment) + ":" + std::to_string(frame.width()) +
                                 "x" + std::to_string(frame.height()) + "*" +
                                 std::to_string(scale) + "=" + std::to_string(frame.pixel(0, 0));
        gate->written.push_back(name);
        // The name is already recorded, so a failed write still shows in written although its path
        // is not reported.
        if (moment == 13) throw EOSError("Cannot write /p/13.png: No space left on device");
        if (moment == 14) notes.push_back("Ignoring /c/user-dirs.dirs: it is not a regular file");
        return "/p/" + name + ".png";
      };
}

std::vector<std::string> lines_of(const StringOutput& stream) {
  std::istringstream lines(stream.str());
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);) found.push_back(line);
  return found;
}

// The shut gate keeps the first picture unfinished, so every slot stays taken and the refusals
// below do not depend on how fast the saver's thread runs.
TEST(PictureSaver, ABurstIsWrittenInOrderAndWhatDoesNotFitIsSkippedWithOneLine) {
  const auto gate = std::make_shared<Gate>();
  StringOutput output;
  StringOutput errors;
  PictureSaver saver(output, errors, gated_writer(gate));
  Surface frame(6, 4, PixelFormat::Rgb565);
  for (int press = 0; press < PictureSaver::kMostPictures; ++press) {
    // Each press copies the frame as it is then: the next frame may change it at once.
    frame.fill(static_cast<std::uint32_t>(press + 1));
    // Moments run from 10, so the fourth press gets 13, the one the gated writer fails.
    EXPECT_TRUE(saver.save(frame, 2, 10 + press)) << press;
  }
  gate->wait_for_start(1);
  EXPECT_FALSE(saver.save(frame, 2, 99));
  EXPECT_FALSE(saver.save(frame, 2, 99));
  EXPECT_TRUE(saver.busy());
  EXPECT_EQ(output.str(), "") << "nothing is reported before it is written";
  // The gate opens before finish, which would otherwise wait for a write that cannot end.
  gate->let_through();
  saver.finish();
  EXPECT_FALSE(saver.busy());
  EXPECT_EQ(gate->written,
            (std::vector<std::string>{"10:6x4*2=1", "11:6x4*2=2", "12:6x4*2=3", "13:6x4*2=4"}));
  EXPECT_EQ(lines_of(output), (std::vector<std::string>{"/p/10:6x4*2=1.png", "/p/11:6x4*2=2.png",
                                                        "/p/12:6x4*2=3.png"}));
  // Two refused presses give one line. It stands before the failure because the presses were
  // refused while the gate was still shut.
  EXPECT_EQ(lines_of(errors),
            (std::vector<std::string>{
                "zarvel: A picture was skipped: earlier pictures are still being written, and "
                "presses are skipped until they are.",
                "zarvel: Cannot write /p/13.png: No space left on device."}));
}

// Nothing calls finish here: the lines must come from report alone, so busy may turn false only
// once the finished picture has been reported.
TEST(PictureSaver, NotesComeBeforeTheirPicturesPathWhileTheRunGoesOn) {
  const auto gate = std::make_shared<Gate>();
  gate->let_through();
  StringOutput output;
  StringOutput errors;
  PictureSaver saver(output, errors, gated_writer(gate));
  const Surface frame(6, 4, PixelFormat::Indexed8);
  ASSERT_TRUE(saver.save(frame, 1, 14));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (saver.busy() && std::chrono::steady_clock::now() < deadline) {
    saver.report();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(lines_of(output), (std::vector<std::string>{"/p/14:6x4*1=0.png"}))
      << "reported while running, not only at the end";
  EXPECT_EQ(
      lines_of(errors),
      (std::vector<std::string>{"zarvel: Ignoring /c/user-dirs.dirs: it is not a regular file."}));
}

// One picture is stuck in the writer and the other waits behind it. Both count as unsaved, which
// gives the 2 in the message, and the 100 ms limit is printed as 0.1 s.
TEST(PictureSaver, TheEndWaitsABoundedTimeForAStuckWrite) {
  const auto gate = std::make_shared<Gate>();
  StringOutput output;
  StringOutput errors;
  {
    PictureSaver saver(output, errors, gated_writer(gate));
    const Surface frame(2, 2, PixelFormat::Xrgb8888);
    ASSERT_TRUE(saver.save(frame, 1, 1));
    ASSERT_TRUE(saver.save(frame, 1, 2));
    gate->wait_for_start(1);
    const auto started = std::chrono::steady_clock::now();
    saver.finish(100ms);
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound shows that finish used its whole time; the upper one leaves room for a
    // loaded machine.
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2s);
  }  // the saver goes while its thread is still stuck
  EXPECT_EQ(output.str(), "");
  EXPECT_EQ(lines_of(errors),
            (std::vector<std::string>{
                "zarvel: 2 pictures were still being saved after 0.1 s and are not saved."}));
  gate->let_through();  // the given-up thread ends its write and starts no other
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      const std::lock_guard lock(gate->mutex);
      if (!gate->written.empty()) break;
    }
    std::this_thread::sleep_for(1ms);
  }
  // With the gate open a second write would go through at once, so this pause gives a wrongly
  // started one time to appear in written.
  std::this_thread::sleep_for(50ms);
  const std::lock_guard lock(gate->mutex);
  EXPECT_EQ(gate->written, std::vector<std::string>{"1:2x2*1=0"});
}

// The picture keys' own writer: a picture that cannot be written whole (here the file-size
// limit stops it) is one error, and no file, empty or cut, is left under its name.
TEST(PictureSaver, APictureThatCannotBeWrittenLeavesNoFile) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("zarvel-saver-" + std::to_string(::getpid()));
  // Only the home is made here; the Pictures folder in it is left to the writer.
  std::filesystem::create_directories(home);
  // Noise hardly compresses, so 512 x 512 pixels of three colour bytes, about 768 KiB, stay far
  // above the 64 KiB limit set below. A plain frame could fit and be written whole.
  Surface noise(512, 512, PixelFormat::Xrgb8888);
  std::uint32_t value = 12345;
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) {
      value = value * 1664525u + 1013904223u;
      // The shift drops the generator's low bits, which repeat soonest, and leaves 24 bits for the
      // colour.
      noise.set_pixel(x, y, value >> 8);
    }
  }
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process. Ignored, it lets the write fail with the error "File
  // too large" instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered; with the hard one untouched, the process may raise it again
  // afterwards.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<std::string> notes;
  std::string error;
  // The error is only kept here, so that the limit and the signal handler are put back before any
  // check runs.
  try {
    write_picture_in({home / "Pictures", {}}, noise, 1, 0, notes);
  } catch (const std::exception& raised) {
    error = raised.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  // is_empty throws for a missing folder, so this also shows that the writer made Pictures before
  // it failed.
  EXPECT_TRUE(std::filesystem::is_empty(home / "Pictures"));
  EXPECT_TRUE(notes.empty());
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace zarvel
