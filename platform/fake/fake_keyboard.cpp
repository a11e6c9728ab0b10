// The test keyboard: reports exactly the keys the test holds down.
#include "platform/fake/fake_keyboard.h"

#include <cstddef>

namespace zarvel {

bool FakeKeyboard::open() {
  ++open_count_;
  return outcome_ == OpenOutcome::Succeeds;
}

void FakeKeyboard::read(VirtualKeyFlags& down_by_virtual_key) {
  ++read_count_;
  for (std::size_t key = 0; key < down_.size(); ++key) {
    if (down_[key]) down_by_virtual_key[key] = true;
  }
}

}  // namespace zarvel
