// --trace: one JSON object a line for every frame step, written as the steps happen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "scene/fist_slot.h"

namespace zarvel {

struct FrameRecord {
  std::uint64_t step = 0;
  bool drawn = false;
  int width = 0;  // the back surface's size in this step
  int height = 0;
  int phase = 0;  // the title's, before the count-down; only for a drawn step
  int alpha = 0;
  std::optional<int> sound;          // the index drawn for a press of Button1 in this step
  const FistSlots* fists = nullptr;  // as after this step's move; only for a drawn step
};

class FrameTrace {
 public:
  // The path that means standard output.
  static constexpr std::string_view kStandardOutputName = "-";

  // Raises EOSError naming the file and the reason when it cannot be made. The path "-"
  // writes to standard output instead of a file.
  explicit FrameTrace(const std::string& path);
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // Writes the step's line. After the first line that cannot be written the trace writes no
  // more (a trace with a gap would mislead) and keeps the reason for close().
  void write(const FrameRecord& record);
  // Flushes and closes; raises EOSError naming the file and the reason of the first failure
  // when anything could not be written.
  void close();

 private:
  void note_failure(int result);

  std::string path_;  // as the messages name it
  bool to_standard_output_ = false;
  std::FILE* file_ = nullptr;
  int first_error_ = 0;  // the errno of the first failed write; 0 while all went well
};

}  // namespace zarvel
