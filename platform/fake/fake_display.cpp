// The scripted display's bookkeeping.
#include "platform/fake/fake_display.h"

namespace zarvel {

bool FakeDisplay::perform(DisplaySetupStep step, int, int) {
  performed.push_back(step);
  return !failing_steps.contains(step);
}

bool FakeDisplay::restore_screen() {
  ++restores;
  if (restore_fails) return false;
  lost = false;
  return true;
}

int FakeDisplay::present(const Surface& back, int x, int y, VerticalBlank wait) {
  presentations.push_back({x, y, back.width(), back.height(), wait, background});
  last_presented = back;
  return scale;
}

void FakeDisplay::fill_background(Rgb color) {
  backgrounds.push_back(color);
  background = color;
}

}  // namespace zarvel
