// A keyboard for scripted runs (--press): Space is down at the updates of the listed frame steps
// and up at all others, joined with the real keyboard, if there is one, so that a user can still
// press keys during a scripted run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "input/step_ranges.h"
#include "platform/keyboard_device.h"

namespace zarvel {

class ScriptedSpaceKeyboard : public KeyboardDevice {
 public:
  // `real` may be null (a headless run has no keyboard). `steps` are ranges of frame-step
  // numbers counted from 1, in any order, overlapping or not; `current_step` gives the number of
  // the frame step that is reading.
  ScriptedSpaceKeyboard(KeyboardDevice* real, std::vector<StepRange> steps,
                        std::function<std::uint64_t()> current_step);

  // Always ready: the scripted key works even when the real keyboard cannot be opened.
  bool open() override;
  void read(VirtualKeyFlags& down_by_virtual_key) override;

 private:
  KeyboardDevice* real_;
  bool real_open_ = false;
  std::vector<StepRange> steps_;  // merged, for a search without allocation
  std::function<std::uint64_t()> current_step_;
};

}  // namespace zarvel
