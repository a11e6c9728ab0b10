// Shared helpers of the input tests: the DXInput1 object's stored properties as the main window
// stores them, and readable failure messages (states by name, sets by their members).
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "definition/stored_object.h"
#include "input/input_state.h"
#include "tests/support/stored_settings.h"

namespace zarvel {

// States 0 to 3 are the directions and buttons follow from 4, so number 4 prints as Button1 (4 - 3
// = 1).
inline std::string input_state_name(InputState state) {
  static const char* const kDirections[] = {"Up", "Down", "Left", "Right"};
  const int number = static_cast<int>(state);
  if (number < 4) return kDirections[number];
  return "Button" + std::to_string(number - 3);
}

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stay in the
// namespace of the types they print.
inline void PrintTo(InputState state, std::ostream* out) { *out << input_state_name(state); }

inline void PrintTo(const InputStateSet& set, std::ostream* out) {
  *out << "{";
  // Empty before the first member and a comma afterwards, so an empty set prints as {} and no
  // separator trails.
  const char* separator = "";
  for (int number = 0; number < kInputStateCount; ++number) {
    if (set.contains(input_state_number(number))) {
      *out << separator << input_state_name(input_state_number(number));
      separator = ", ";
    }
  }
  *out << "}";
}

namespace test_support {

// The bytes of Keyboard.Assigns exactly as app/unit1.dfm stores them (its hexadecimal block).
inline std::vector<std::byte> stored_assigns_bytes() {
  // A file that cannot be opened leaves the text empty, so it ends in the same exception as a file
  // without the property.
  std::ifstream file(std::string(ZARVEL_SOURCE_DIR) + "/app/unit1.dfm");
  std::stringstream text;
  text << file.rdbuf();
  const std::string definition = text.str();
  const std::size_t start = definition.find("Keyboard.Assigns = {");
  if (start == std::string::npos) throw std::runtime_error("no Keyboard.Assigns in unit1.dfm");
  const std::size_t end = definition.find('}', start);
  std::string digits;
  for (std::size_t at = definition.find('{', start) + 1; at < end; ++at) {
    // Only hexadecimal digits are kept, which drops the block's line breaks and indentation. The
    // cast matters because isxdigit is undefined for negative char values.
    if (std::isxdigit(static_cast<unsigned char>(definition[at]))) digits += definition[at];
  }
  std::vector<std::byte> bytes;
  // Two digits make one byte, so "4B26" gives 0x4B and 0x26. Comparing at + 1 with the size keeps
  // an empty string from underflowing and leaves out an unpaired last digit.
  for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
    bytes.push_back(static_cast<std::byte>(std::stoi(digits.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// The DXInput1 object's properties with the values the main window stores.
inline std::vector<StoredProperty> stored_dx_input_properties() {
  // Tests that need another value replace an entry through with_setting, so the names here must
  // match theirs exactly, including the part before the dot. Keyboard.Assigns is read from the
  // form file each time this runs, so a failure to find it throws from here.
  return {
      testing_support::boolean_setting("ActiveOnly", true),
      testing_support::boolean_setting("Joystick.BindInputStates", true),
      testing_support::boolean_setting("Joystick.Enabled", true),
      testing_support::boolean_setting("Joystick.ForceFeedback", false),
      testing_support::boolean_setting("Joystick.AutoCenter", true),
      testing_support::integer_setting("Joystick.DeadZoneX", 50),
      testing_support::integer_setting("Joystick.DeadZoneY", 50),
      testing_support::integer_setting("Joystick.DeadZoneZ", 50),
      testing_support::integer_setting("Joystick.ID", 0),
      testing_support::integer_setting("Joystick.RangeX", 1000),
      testing_support::integer_setting("Joystick.RangeY", 1000),
      testing_support::integer_setting("Joystick.RangeZ", 1000),
      testing_support::boolean_setting("Keyboard.BindInputStates", true),
      testing_support::boolean_setting("Keyboard.Enabled", true),
      testing_support::boolean_setting("Keyboard.ForceFeedback", false),
      testing_support::binary_setting("Keyboard.Assigns", stored_assigns_bytes()),
      testing_support::boolean_setting("Mouse.BindInputStates", false),
      testing_support::boolean_setting("Mouse.Enabled", false),
      testing_support::boolean_setting("Mouse.ForceFeedback", false),
      testing_support::boolean_setting("UseDirectInput", true),
  };
}

// The stored properties with one of them replaced (or added when it is not there).
inline std::vector<StoredProperty> with_setting(std::vector<StoredProperty> properties,
                                                StoredProperty replacement) {
  // The list was taken by value, so the caller's own list stays as it was unless it assigns the
  // result back. The first property with the same name is overwritten in place, which keeps the
  // order and avoids a duplicate.
  for (StoredProperty& property : properties) {
    if (property.name == replacement.name) {
      property = std::move(replacement);
      return properties;
    }
  }
  // A misspelt name ends up here as an extra property and leaves the intended one unchanged.
  properties.push_back(std::move(replacement));
  return properties;
}

}  // namespace test_support
}  // namespace zarvel
