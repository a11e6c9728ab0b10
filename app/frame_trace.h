// --trace: one JSON object a line for every frame step, written as the steps happen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "scene/fist_slot.h"

namespace zarvel {

struct FrameRecord {
  std::uint64_t step = 0;
  bool drawn = false;
  int width = 0;   // the back surface's size in this step
  int height = 0;
  int phase = 0;   // the title's, before the count-down; only for a drawn step
  int alpha = 0;
  std::optional<int> sound;  // the index drawn for a press of Button1 in this step
  const FistSlots* fists = nullptr;  // as after this step's move; only for a drawn step
};

class FrameTrace {
 public:
  // Raises EOSError naming the file when it cannot be made.
  explicit FrameTrace(const std::string& path);
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  void write(const FrameRecord& record);
  // Flushes and closes; raises EOSError when anything could not be written.
  void close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace zarvel
