// The picture keys' saves, kept off the frame's way: a press copies the frame into one of a few
// buffers that are kept for the next presses, and a thread of its own finds the folder and
// writes the PNG. The window's thread never waits on a file, and a burst of presses costs it
// one copy each: while every buffer is taken, a press is skipped, said once a burst (a burst
// lasting until the saver has nothing left to write).
// The paths saved and the errors are printed by the window's thread, in the order of the
// presses, when it next looks (report); the run's end waits a bounded time for what is left.
#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text_output.h"
#include "pixels/surface.h"
#include "platform/pictures_folder.h"
#include "platform/program_platform.h"

namespace zarvel {

// Writes one picture of `frame`, each pixel a `scale` x `scale` block, named for `moment`;
// returns the path written, or raises with the reason. Lines worth telling besides go to
// `notes`. Runs on the saving thread.
using PictureWriter = std::function<std::string(const Surface& frame, int scale, std::time_t moment,
                                                std::vector<std::string>& notes)>;

// A picture in `folder`: a new file in it (picture_folder.h), the PNG as --screenshot writes it.
// The folder's notes go to `notes` first.
std::string write_picture_in(const PicturesFolder& folder, const Surface& frame, int scale,
                             std::time_t moment, std::vector<std::string>& notes);

// The writer of the picture keys: a picture in the pictures folder the platform finds for it.
// The platform must outlive the saver.
PictureWriter pictures_folder_writer(const ProgramPlatform& platform);

// Who calls: the window's thread, and only it; the writer runs on the saving thread.
class PictureSaver {
 public:
  // At most this many pictures at once, the one being written included.
  static constexpr int kMostPictures = 4;
  // And at most this many bytes of copied frames, though one picture is always allowed.
  static constexpr std::size_t kMostBytes = std::size_t{256} << 20;

  // Lines go to `output` (the paths saved) and `errors` (each beginning with the program's
  // name).
  PictureSaver(TextOutput& output, TextOutput& errors, PictureWriter writer);
  // finish() with the default wait when not done yet.
  ~PictureSaver();
  PictureSaver(const PictureSaver&) = delete;
  PictureSaver& operator=(const PictureSaver&) = delete;

  // A press: copies `frame` into a free buffer (allocating only when the buffer is smaller than
  // the frame) and hands it to the saving thread. Returns false, after one line on `errors` for
  // the first skipped press of a burst, when every buffer is still taken.
  bool save(const Surface& frame, int scale, std::time_t moment);
  // Prints the lines of the saves finished since the last call, in the order of the presses.
  void report();
  // Whether a save is still waiting or being written.
  bool busy() const;
  // Waits up to `longest` for every save to finish and reports them; a save still unfinished
  // then is given up with one line. Later presses are written at once on this thread.
  void finish(std::chrono::milliseconds longest = kLongestFinish);

  static constexpr std::chrono::milliseconds kLongestFinish{2000};

  // What the window's thread shares with the saving thread (defined where it is used).
  struct Shared;

 private:
  void start_thread();

  TextOutput& output_;
  TextOutput& errors_;
  std::shared_ptr<Shared> shared_;
  bool thread_started_ = false;
  bool finished_ = false;
  bool skipping_ = false;
  // The lines of one finished save, taken out under the lock and printed after it.
  std::vector<std::string> lines_;
};

}  // namespace zarvel
