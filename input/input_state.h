// The 36 input states that keyboard and joystick are turned into, and the 5-byte set that holds
// them. The frame step only ever looks at Button1; the others are kept up to date all the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace zarvel {

// Numbered 0 to 35: the four directions, then the 32 buttons (state n is Button n - 3).
enum class InputState : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Button1,
  Button2,
  Button3,
  Button4,
  Button5,
  Button6,
  Button7,
  Button8,
  Button9,
  Button10,
  Button11,
  Button12,
  Button13,
  Button14,
  Button15,
  Button16,
  Button17,
  Button18,
  Button19,
  Button20,
  Button21,
  Button22,
  Button23,
  Button24,
  Button25,
  Button26,
  Button27,
  Button28,
  Button29,
  Button30,
  Button31,
  Button32,
};

inline constexpr int kInputStateCount = 36;

// The state of a number from 0 to 35 (the caller keeps to that range).
constexpr InputState input_state_number(int number) { return static_cast<InputState>(number); }

// Joystick button n, counted from 1 (n from 1 to 32).
constexpr InputState button_state(int button_number) {
  return input_state_number(static_cast<int>(InputState::Button1) + button_number - 1);
}

// A set of input states as 40 bits in 5 bytes: state n is bit (n mod 8) of byte (n div 8),
// least significant bit first, so Button1 is mask 0x10 of the first byte. The four bits past
// Button32 stay clear: a value beyond the 36 states is never added and never contained.
class InputStateSet {
 public:
  static constexpr std::size_t kByteCount = 5;

  constexpr InputStateSet() = default;
  constexpr InputStateSet(std::initializer_list<InputState> states) {
    for (const InputState state : states) add(state);
  }

  constexpr bool contains(InputState state) const {
    const int number = static_cast<int>(state);
    return number < kInputStateCount && (bytes_[byte_of(number)] & mask_of(number)) != 0;
  }
  constexpr void add(InputState state) {
    const int number = static_cast<int>(state);
    if (number < kInputStateCount) bytes_[byte_of(number)] |= mask_of(number);
  }
  constexpr void remove(InputState state) {
    const int number = static_cast<int>(state);
    if (number < kInputStateCount) {
      bytes_[byte_of(number)] &= static_cast<std::uint8_t>(~mask_of(number));
    }
  }
  constexpr bool empty() const {
    for (const std::uint8_t byte : bytes_) {
      if (byte != 0) return false;
    }
    return true;
  }

  // Union and difference, as whole-byte operations.
  constexpr InputStateSet& operator|=(const InputStateSet& other) {
    for (std::size_t i = 0; i < kByteCount; ++i) bytes_[i] |= other.bytes_[i];
    return *this;
  }
  constexpr InputStateSet& operator-=(const InputStateSet& other) {
    for (std::size_t i = 0; i < kByteCount; ++i) {
      bytes_[i] &= static_cast<std::uint8_t>(~other.bytes_[i]);
    }
    return *this;
  }
  friend constexpr InputStateSet operator|(InputStateSet left, const InputStateSet& right) {
    return left |= right;
  }
  friend constexpr InputStateSet operator-(InputStateSet left, const InputStateSet& right) {
    return left -= right;
  }

  constexpr const std::array<std::uint8_t, kByteCount>& bytes() const { return bytes_; }

  friend constexpr bool operator==(const InputStateSet&, const InputStateSet&) = default;

 private:
  static constexpr std::size_t byte_of(int number) { return static_cast<std::size_t>(number / 8); }
  static constexpr std::uint8_t mask_of(int number) {
    return static_cast<std::uint8_t>(1u << (number % 8));
  }

  std::array<std::uint8_t, kByteCount> bytes_{};
};

static_assert(sizeof(InputStateSet) == InputStateSet::kByteCount);

}  // namespace zarvel
