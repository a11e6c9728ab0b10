// The picture keys' saving thread and its few reused buffers.
#include "app/picture_saver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "app/picture_folder.h"
#include "app/program.h"
#include "base/stop_cleanups.h"
#include "base/text_output.h"
#include "pixels/png_file.h"
#include "shell/application.h"

namespace zarvel {

// One press's picture. Its state says who may touch the rest: the window's thread while Free,
// Filling or Done, the saving thread while Writing; a Waiting slot is touched by neither.
struct PictureSlot {
  enum class State : std::uint8_t { Free, Filling, Waiting, Writing, Done };
  State state = State::Free;
  // Kept from press to press, so that a press at the same size allocates nothing.
  Surface frame;
  int scale = 1;
  std::time_t moment = 0;
  std::uint64_t order = 0;  // the press's number, for reporting in order
  std::vector<std::string> notes;
  std::string path;
  std::string error;
};

struct PictureSaver::Shared {
  explicit Shared(PictureWriter picture_writer) : writer(std::move(picture_writer)) {}

  const PictureWriter writer;
  std::mutex mutex;
  std::condition_variable work;  // tells the saving thread
  std::condition_variable done;  // tells the window's thread
  std::array<PictureSlot, kMostPictures> slots;
  std::uint64_t next_order = 0;
  std::uint64_t next_report = 0;
  bool stopping = false;  // no more presses come: the thread ends once nothing waits
  bool given_up = false;  // the run is ending without waiting: nothing more is started
  std::thread thread;
};

namespace {

using State = PictureSlot::State;

bool unfinished(const PictureSlot& slot) {
  return slot.state == State::Waiting || slot.state == State::Writing;
}

// Writes the slot's picture; the outcome stays in the slot for the report.
void write_slot(const PictureWriter& writer, PictureSlot& slot) {
  slot.notes.clear();
  slot.path.clear();
  slot.error.clear();
  try {
    slot.path = writer(slot.frame, slot.scale, slot.moment, slot.notes);
  } catch (const std::exception& error) {
    slot.error = error.what();
  } catch (...) {
    slot.error = "Cannot save the picture";
  }
}

// The saving thread: the oldest waiting picture, one after the other, until told to stop.
// It holds its own share of the state, so that a thread given up at the run's end (stuck in
// a write) never touches freed memory.
void save_pictures(std::shared_ptr<PictureSaver::Shared> shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    PictureSlot* next = nullptr;
    if (!shared->given_up) {
      for (PictureSlot& slot : shared->slots) {
        if (slot.state == State::Waiting && (next == nullptr || slot.order < next->order))
          next = &slot;
      }
    }
    if (next == nullptr) {
      if (shared->stopping) return;
      shared->work.wait(lock);
      continue;
    }
    next->state = State::Writing;
    lock.unlock();
    write_slot(shared->writer, *next);
    lock.lock();
    next->state = State::Done;
    shared->done.notify_all();
  }
}

// How many buffers a frame of this many bytes may have, so that they stay under kMostBytes.
std::size_t buffers_for(std::size_t frame_bytes) {
  return std::clamp<std::size_t>(PictureSaver::kMostBytes / std::max<std::size_t>(frame_bytes, 1),
                                 1, PictureSaver::kMostPictures);
}

}  // namespace

std::string write_picture_in(const PicturesFolder& folder, const Surface& frame, int scale,
                             std::time_t moment, std::vector<std::string>& notes) {
  for (const std::string& note : folder.notes) notes.push_back(note);
  const std::filesystem::path path = new_picture_file(folder.path, moment);
  struct stat reserved {};
  const bool known = ::stat(path.c_str(), &reserved) == 0;
  try {
    // A forced end of the process (a stop the run could not finish in time) takes the
    // unfinished picture away rather than leave an empty or cut file under its name.
    const StopCleanup unfinished(file_removal(path.string()));
    PngFile(path.string()).write(frame, scale);
  } catch (...) {
    // The name was taken for this picture with an empty file: it goes again when the picture
    // could not be written, unless something else has taken its place since.
    struct stat now {};
    if (known && ::stat(path.c_str(), &now) == 0 && now.st_dev == reserved.st_dev &&
        now.st_ino == reserved.st_ino && now.st_size == 0) {
      ::unlink(path.c_str());
    }
    throw;
  }
  return path.string();
}

PictureWriter pictures_folder_writer(const ProgramPlatform& platform) {
  return [&platform](const Surface& frame, int scale, std::time_t moment,
                     std::vector<std::string>& notes) {
    return write_picture_in(platform.pictures_folder(), frame, scale, moment, notes);
  };
}

PictureSaver::PictureSaver(TextOutput& output, TextOutput& errors, PictureWriter writer)
    : output_(output), errors_(errors), shared_(std::make_shared<Shared>(std::move(writer))) {}

PictureSaver::~PictureSaver() {
  try {
    finish();
  } catch (...) {  // nothing escapes a destructor; the lines are all that could fail
  }
}

void PictureSaver::start_thread() {
  thread_started_ = true;
  try {
    shared_->thread = std::thread(save_pictures, shared_);
  } catch (const std::system_error&) {
    // A build or a process without threads saves on this thread instead.
    thread_started_ = false;
    finished_ = true;
  }
}

bool PictureSaver::save(const Surface& frame, int scale, std::time_t moment) {
  report();
  const std::size_t buffers = buffers_for(frame.bytes().size());
  PictureSlot* slot = nullptr;
  bool idle = true;
  {
    const std::lock_guard lock(shared_->mutex);
    for (std::size_t index = 0; index < shared_->slots.size(); ++index) {
      PictureSlot& candidate = shared_->slots[index];
      if (candidate.state != State::Free) {
        idle = false;
        continue;
      }
      if (index >= buffers) {
        candidate.frame = Surface();  // a buffer too many for frames this large
      } else if (slot == nullptr) {
        slot = &candidate;
      }
    }
    if (slot != nullptr) {
      slot->state = State::Filling;
      slot->order = shared_->next_order++;
    }
  }
  if (slot == nullptr) {
    if (!skipping_) {
      errors_ << kProgramName
              << ": A picture was skipped: earlier pictures are still being written, and "
                 "presses are skipped until they are."
              << '\n';
    }
    skipping_ = true;
    return false;
  }
  // A burst lasts while the saver has work: its skipped presses are said once.
  if (idle) skipping_ = false;
  // The one copy a press costs the window's thread; the buffer is kept for the next.
  try {
    slot->frame = frame;
  } catch (const std::bad_alloc&) {
    // The slot still takes its turn in the report, with nothing to say there.
    slot->frame = Surface();
    errors_ << kProgramName
            << ": A picture was not saved: there is no memory for a copy of the frame." << '\n';
    {
      const std::lock_guard lock(shared_->mutex);
      slot->state = State::Done;
    }
    report();
    return false;
  }
  slot->scale = scale;
  slot->moment = moment;
  if (!thread_started_ && !finished_) start_thread();
  if (finished_) {
    write_slot(shared_->writer, *slot);
    {
      const std::lock_guard lock(shared_->mutex);
      slot->state = State::Done;
    }
    report();
    return true;
  }
  {
    const std::lock_guard lock(shared_->mutex);
    slot->state = State::Waiting;
  }
  shared_->work.notify_one();
  return true;
}

void PictureSaver::report() {
  // The lines are printed under the lock: they are a few, and the saving thread only waits
  // for it to mark a picture done.
  const std::lock_guard lock(shared_->mutex);
  for (;;) {
    const auto next =
        std::find_if(shared_->slots.begin(), shared_->slots.end(), [this](const PictureSlot& slot) {
          return slot.state == State::Done && slot.order == shared_->next_report;
        });
    if (next == shared_->slots.end()) return;
    for (const std::string& note : next->notes)
      errors_ << kProgramName << ": " << with_full_stop(note) << '\n';
    if (!next->error.empty()) {
      errors_ << kProgramName << ": " << with_full_stop(next->error) << '\n';
    } else if (!next->path.empty()) {
      output_ << next->path << '\n';
    }
    next->notes.clear();
    next->path.clear();
    next->error.clear();
    next->state = State::Free;
    ++shared_->next_report;
  }
}

bool PictureSaver::busy() const {
  const std::lock_guard lock(shared_->mutex);
  return std::any_of(shared_->slots.begin(), shared_->slots.end(),
                     [](const PictureSlot& slot) { return slot.state != State::Free; });
}

void PictureSaver::finish(std::chrono::milliseconds longest) {
  if (finished_) {
    report();
    return;
  }
  finished_ = true;
  std::size_t left = 0;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->work.notify_all();
    const auto all_done = [this] {
      return std::none_of(shared_->slots.begin(), shared_->slots.end(), unfinished);
    };
    shared_->done.wait_for(lock, longest, all_done);
    left = static_cast<std::size_t>(
        std::count_if(shared_->slots.begin(), shared_->slots.end(), unfinished));
    if (left > 0) shared_->given_up = true;
  }
  report();
  if (!shared_->thread.joinable()) return;
  if (left == 0) {
    shared_->thread.join();
    return;
  }
  // A write that takes this long is stuck (a hung file system): the run ends without it.
  shared_->thread.detach();
  errors_ << kProgramName << ": " << left << (left == 1 ? " picture was" : " pictures were")
          << " still being saved after " << std::chrono::duration<double>(longest).count()
          << " s and " << (left == 1 ? "is" : "are") << " not saved." << '\n';
}

}  // namespace zarvel
