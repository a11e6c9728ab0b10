// The input component: its stored settings, the devices' refresh and the edge rule.
#include "input/dx_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/errors.h"

namespace zarvel {
namespace {

// The devices' numeric settings are 32-bit; a stored value beyond that is a broken definition.
std::int32_t int32_property(const std::vector<StoredProperty>& properties, std::string_view name,
                            std::int32_t fallback) {
  const std::int64_t value = integer_property(properties, name, fallback);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw EReadError("Invalid property value: " + std::string(name) + " is out of range");
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

KeyAssigns default_key_assigns() {
  KeyAssigns assigns{};
  const auto row = [&assigns](InputState state) -> auto& {
    return assigns[static_cast<std::size_t>(state)];
  };
  row(InputState::Up) = {'K', virtual_key::kUp, virtual_key::kNumpad0 + 8};
  row(InputState::Down) = {'J', virtual_key::kDown, virtual_key::kNumpad0 + 2};
  row(InputState::Left) = {'H', virtual_key::kLeft, virtual_key::kNumpad0 + 4};
  row(InputState::Right) = {'L', virtual_key::kRight, virtual_key::kNumpad0 + 6};
  row(InputState::Button1) = {'Z', virtual_key::kSpace, 0};
  row(InputState::Button2) = {'X', virtual_key::kReturn, 0};
  row(InputState::Button9) = {virtual_key::kF1 + 1, 0, 0};
  return assigns;
}

KeyAssigns parse_key_assigns(std::span<const std::byte> bytes, std::string_view property_name) {
  if (bytes.size() != kKeyAssignsByteCount) {
    throw EReadError("Invalid property value: " + std::string(property_name) + " holds " +
                     std::to_string(bytes.size()) + " bytes, not " +
                     std::to_string(kKeyAssignsByteCount));
  }
  KeyAssigns assigns{};
  std::size_t at = 0;
  for (auto& row : assigns) {
    for (std::uint32_t& code : row) {
      code = std::to_integer<std::uint32_t>(bytes[at]) |
             std::to_integer<std::uint32_t>(bytes[at + 1]) << 8 |
             std::to_integer<std::uint32_t>(bytes[at + 2]) << 16 |
             std::to_integer<std::uint32_t>(bytes[at + 3]) << 24;
      at += 4;
    }
  }
  return assigns;
}

std::int32_t scale_joystick_axis(const JoystickAxis& axis, std::int32_t range,
                                 std::int32_t dead_zone_percent) {
  // Twice the offset from the centre, so that a centre between two raw values stays exact;
  // the end of the travel is then at +-span.
  const std::int64_t span = std::int64_t{axis.maximum} - axis.minimum;
  if (span <= 0 || range <= 0) return 0;
  const std::int64_t doubled_offset =
      std::clamp(2 * std::int64_t{axis.value} - axis.minimum - axis.maximum, -span, span);

  // Hundredths of the travel, compared in integers so that the edge of the dead zone is exact.
  const std::int64_t dead_zone = std::clamp<std::int64_t>(dead_zone_percent, 0, 100);
  const std::int64_t travel = std::llabs(doubled_offset) * 100;
  const std::int64_t dead_edge = dead_zone * span;
  if (travel <= dead_edge) return 0;

  // Past the edge: linear from 0 to the range, rounded away from zero so that it is never 0.
  // The product can pass 64 bits for extreme stored ranges; long double holds it closely enough.
  const long double live_travel = static_cast<long double>((100 - dead_zone) * span);
  const long double scaled = std::ceil(static_cast<long double>(range) *
                                       static_cast<long double>(travel - dead_edge) / live_travel);
  const auto magnitude = static_cast<std::int32_t>(
      std::clamp<long double>(scaled, 1.0L, static_cast<long double>(range)));
  return doubled_offset < 0 ? -magnitude : magnitude;
}

TCustomInput::TCustomInput(const std::vector<StoredProperty>& properties, std::string_view prefix,
                           bool enabled_by_default, bool bound_by_default) {
  const std::string name(prefix);
  Enabled = boolean_property(properties, name + "Enabled", enabled_by_default);
  BindInputStates = boolean_property(properties, name + "BindInputStates", bound_by_default);
  ForceFeedback = boolean_property(properties, name + "ForceFeedback", false);
}

TJoystick::TJoystick(const std::vector<StoredProperty>& properties)
    : TCustomInput(properties, "Joystick.", true, true),
      AutoCenter(boolean_property(properties, "Joystick.AutoCenter", true)),
      ID(int32_property(properties, "Joystick.ID", 0)),
      DeadZoneX(int32_property(properties, "Joystick.DeadZoneX", 50)),
      DeadZoneY(int32_property(properties, "Joystick.DeadZoneY", 50)),
      DeadZoneZ(int32_property(properties, "Joystick.DeadZoneZ", 50)),
      RangeX(int32_property(properties, "Joystick.RangeX", 1000)),
      RangeY(int32_property(properties, "Joystick.RangeY", 1000)),
      RangeZ(int32_property(properties, "Joystick.RangeZ", 1000)) {}

void TJoystick::set_up(JoystickDevice* device) {
  if (!begin_set_up() || !Enabled || ID < 0 || device == nullptr) return;
  device_ = device;
  ready_ = device->open(ID);
}

void TJoystick::refresh(DeviceAccess access) {
  states_ = {};
  state_ = {};
  if (!usable(access)) return;

  JoystickReading reading;
  if (!device_->read(reading)) return;

  state_.X = scale_joystick_axis(reading.x, RangeX, DeadZoneX);
  state_.Y = scale_joystick_axis(reading.y, RangeY, DeadZoneY);
  state_.Z = scale_joystick_axis(reading.z, RangeZ, DeadZoneZ);
  state_.buttons = reading.buttons;

  // Only the sign is used; forward on the stick is less than the centre, so up.
  if (state_.X < 0) states_.add(InputState::Left);
  if (state_.X > 0) states_.add(InputState::Right);
  if (state_.Y < 0) states_.add(InputState::Up);
  if (state_.Y > 0) states_.add(InputState::Down);
  for (int button = 1; button <= 32; ++button) {
    if ((reading.buttons >> (button - 1) & 1u) != 0) states_.add(button_state(button));
  }
}

TKeyboard::TKeyboard(const std::vector<StoredProperty>& properties)
    : TCustomInput(properties, "Keyboard.", true, true), Assigns(default_key_assigns()) {
  if (find_property(properties, "Keyboard.Assigns") != nullptr) {
    Assigns =
        parse_key_assigns(binary_property(properties, "Keyboard.Assigns"), "Keyboard.Assigns");
  }
}

void TKeyboard::set_up(KeyboardDevice* device) {
  if (!begin_set_up() || !Enabled || device == nullptr) return;
  device_ = device;
  ready_ = device->open();
}

void TKeyboard::refresh(DeviceAccess access) {
  keys_ = {};
  states_ = {};
  if (!usable(access)) return;

  device_->read(keys_);
  for (int number = 0; number < kInputStateCount; ++number) {
    for (const std::uint32_t code : Assigns[static_cast<std::size_t>(number)]) {
      // 0 is an empty place, and a code above 255 names no key of the table.
      if (code >= 1 && code <= 255 && keys_[code]) {
        states_.add(input_state_number(number));
        break;
      }
    }
  }
}

TMouse::TMouse(const std::vector<StoredProperty>& properties)
    : TCustomInput(properties, "Mouse.", false, false) {}

void TMouse::refresh(DeviceAccess) { states_ = {}; }

TDXInput::TDXInput(const std::vector<StoredProperty>& properties, KeyboardDevice* keyboard,
                   JoystickDevice* joystick, const ForegroundWindow& foreground)
    : ActiveOnly(boolean_property(properties, "ActiveOnly", true)),
      UseDirectInput(boolean_property(properties, "UseDirectInput", true)),
      Joystick(properties),
      Keyboard(properties),
      Mouse(properties),
      keyboard_device_(keyboard),
      joystick_device_(joystick),
      foreground_(foreground) {}

void TDXInput::loaded() {
  if (loaded_) return;
  loaded_ = true;
  Keyboard.set_up(keyboard_device_);
  Joystick.set_up(joystick_device_);
  Update();
}

void TDXInput::Update() {
  update(!ActiveOnly || foreground_.main_window_in_front() ? DeviceAccess::Reporting
                                                           : DeviceAccess::Withheld);
}

void TDXInput::main_window_sent_behind() {
  // Without ActiveOnly the devices go on reporting from behind, so nothing switches off.
  if (ActiveOnly) update(DeviceAccess::Withheld);
}

void TDXInput::update(DeviceAccess access) {
  InputStateSet joined;
  Joystick.refresh(access);
  if (Joystick.BindInputStates) joined |= Joystick.states();
  Keyboard.refresh(access);
  if (Keyboard.BindInputStates) joined |= Keyboard.states();
  Mouse.refresh(access);
  if (Mouse.BindInputStates) joined |= Mouse.states();

  // Only changes of the joined set reach States, so a state the frame step removed stays out
  // until every bound device has stopped reporting it for at least one update.
  const InputStateSet switched_on = joined - previous_joined_;
  const InputStateSet switched_off = previous_joined_ - joined;
  States = (States | switched_on) - switched_off;
  previous_joined_ = joined;
}

}  // namespace zarvel
