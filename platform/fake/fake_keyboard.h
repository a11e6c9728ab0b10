// A keyboard for tests: keys are pressed and released by the test, the open can be made to fail,
// and the calls are counted, so a test can see that the keyboard is opened once and read once
// per update.
#pragma once

#include <cstdint>

#include "platform/keyboard_device.h"

namespace zarvel {

class FakeKeyboard : public KeyboardDevice {
 public:
  enum class OpenOutcome { Succeeds, Fails };

  explicit FakeKeyboard(OpenOutcome outcome = OpenOutcome::Succeeds) : outcome_(outcome) {}

  void press(std::uint8_t virtual_key) { down_[virtual_key] = true; }
  void release(std::uint8_t virtual_key) { down_[virtual_key] = false; }
  void release_all() { down_ = {}; }
  bool is_down(std::uint8_t virtual_key) const { return down_[virtual_key]; }

  int open_count() const { return open_count_; }
  int read_count() const { return read_count_; }

  bool open() override;
  void read(VirtualKeyFlags& down_by_virtual_key) override;

 private:
  OpenOutcome outcome_;
  VirtualKeyFlags down_{};
  int open_count_ = 0;
  int read_count_ = 0;
};

}  // namespace zarvel
