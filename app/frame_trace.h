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

// The trace's file grows as the run goes, so that a reader watching a running program sees
// whole lines up to the last step, and a killed run keeps every finished step. A file there
// already is emptied only when the first line is written (or a run of no step closes it): a
// start that fails leaves it as it was, and a file the trace made for a start that failed is
// removed again. Each line is written whole or, when a write fails, cut away again, so that the
// file never ends in part of a line.
class FrameTrace {
 public:
  // The path that means standard output.
  static constexpr std::string_view kStandardOutputName = "-";

  // Raises EOSError naming the file and the reason when it cannot be opened. The path "-"
  // writes to standard output instead of a file.
  explicit FrameTrace(const std::string& path);
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // Writes the step's line. After the first line that cannot be written the trace writes no
  // more (a trace with a gap would mislead) and keeps the reason for close(). Allocates
  // nothing.
  void write(const FrameRecord& record);
  // Whether a line could not be written: the run should end, since the rest would be lost.
  bool failed() const { return first_error_ != 0; }
  // Closes; raises EOSError naming the file and the reason of the first failure when anything
  // could not be written.
  void close();

 private:
  void begin();
  void write_line();

  std::string path_;  // as the messages name it
  std::string file_;  // the file itself, when the trace made it
  int descriptor_ = -1;
  bool to_standard_output_ = false;
  bool plain_file_ = false;  // emptied at the first line, cut back after a failed write
  bool made_ = false;        // the file was not there before: removed if the run never began
  bool begun_ = false;
  std::uint64_t device_ = 0;  // the file made, which alone may be removed
  std::uint64_t inode_ = 0;
  std::int64_t whole_bytes_ = 0;  // the whole lines written so far
  int first_error_ = 0;           // the errno of the first failed write; 0 while all went well
  std::string line_;              // the line being written; room for one made at the start
};

}  // namespace zarvel
