// Who calls: the input component's keyboard (input/dx_input). open() once, when the main window's
// definition has been loaded; read() at every update of the component after a successful open.
// The keyboard speaks virtual-key codes, the codes of the stored key table, so the rest
// of the program never sees a platform's own key numbers.
#pragma once

#include <array>
#include <cstdint>

namespace zarvel {

// One flag per virtual-key code, true while that key is down.
using VirtualKeyFlags = std::array<bool, 256>;

// The virtual-key codes that the program and its tests name; letters and digits are their
// upper-case ASCII characters ('Z' is 0x5A, '0' is 0x30).
namespace virtual_key {
inline constexpr std::uint8_t kReturn = 0x0D;
inline constexpr std::uint8_t kSpace = 0x20;
inline constexpr std::uint8_t kLeft = 0x25;
inline constexpr std::uint8_t kUp = 0x26;
inline constexpr std::uint8_t kRight = 0x27;
inline constexpr std::uint8_t kDown = 0x28;
inline constexpr std::uint8_t kNumpad0 = 0x60;  // keypad 0 to 9 are 0x60 to 0x69
inline constexpr std::uint8_t kF1 = 0x70;       // F1 to F24 are 0x70 to 0x87
}  // namespace virtual_key

class KeyboardDevice {
 public:
  virtual ~KeyboardDevice() = default;

  // Sets the keyboard up. False: there is no keyboard for the whole run (it is not asked again).
  virtual bool open() = 0;

  // Sets the flag of every key that is down at this moment and leaves the other flags as they
  // are: the caller clears the table first, so that keyboards can be joined by reading each
  // into the same table.
  virtual void read(VirtualKeyFlags& down_by_virtual_key) = 0;
};

}  // namespace zarvel
