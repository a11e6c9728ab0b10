// The scripted Space key of --press, joined with the real keyboard.
#include "input/scripted_keyboard.h"

#include <utility>

namespace zarvel {

// Merging once here gives contains_step the sorted, disjoint ranges its binary search needs.
ScriptedSpaceKeyboard::ScriptedSpaceKeyboard(KeyboardDevice* real, std::vector<StepRange> steps,
                                             std::function<std::uint64_t()> current_step)
    : real_(real),
      steps_(merged_step_ranges(std::move(steps))),
      current_step_(std::move(current_step)) {}

bool ScriptedSpaceKeyboard::open() {
  real_open_ = real_ != nullptr && real_->open();
  return true;
}

void ScriptedSpaceKeyboard::read(VirtualKeyFlags& down_by_virtual_key) {
  // Without an open real keyboard the table stays as passed in; TKeyboard::refresh clears it
  // beforehand. The script only sets Space, so outside its steps the real key still counts.
  if (real_open_) real_->read(down_by_virtual_key);
  if (contains_step(steps_, current_step_())) {
    down_by_virtual_key[virtual_key::kSpace] = true;
  }
}

}  // namespace zarvel
