// The input component DXInput1 (TDXInput): keyboard and first joystick turned into the 36 input
// states, and the edge rule that lets a state into the component's set only when it switches on.
// The frame step calls Update() first thing, then tests and removes Button1 in States, which is
// what makes one press give exactly one sound however long the key is held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "definition/stored_object.h"
#include "input/input_state.h"
#include "platform/foreground.h"
#include "platform/joystick_device.h"
#include "platform/keyboard_device.h"

namespace zarvel {

// The key table: one row per input state, in state order, each with up to three virtual-key
// codes; 0 marks an empty place. Stored as 432 bytes: 36 rows x 3 codes x 4 bytes little-endian.
inline constexpr std::size_t kKeyAssignsPerState = 3;
using KeyAssigns = std::array<std::array<std::uint32_t, kKeyAssignsPerState>, kInputStateCount>;
inline constexpr std::size_t kKeyAssignsByteCount = kInputStateCount * kKeyAssignsPerState * 4;

// The table a new keyboard starts with (and the one the main window stores).
KeyAssigns default_key_assigns();

// Reads the stored table; throws EReadError naming the property unless there are 432 bytes.
KeyAssigns parse_key_assigns(std::span<const std::byte> bytes, std::string_view property_name);

// A raw axis value on the scale -range ... +range with the dead zone: the inner
// `dead_zone_percent` of the travel from the centre towards either end reads 0, and from the edge
// of the dead zone the value grows linearly to +-range at the end of the travel. A value past
// the edge never reads 0, so that "pushed further than the dead zone" and "a direction is on"
// are the same thing. An axis without travel, or a range of 0 or less, always reads 0.
std::int32_t scale_joystick_axis(const JoystickAxis& axis, std::int32_t range,
                                 std::int32_t dead_zone_percent);

// Whether the devices may report at this update: with ActiveOnly they are withheld while the main
// window is not the foreground window.
enum class DeviceAccess { Reporting, Withheld };

// What every device has: its settings, whether it was set up, and its own set of states, which is
// rebuilt from nothing at every update and stays empty while the device is not ready or not
// Enabled.
class TCustomInput {
 public:
  bool Enabled;
  bool BindInputStates;
  bool ForceFeedback;  // never used: no force-feedback effect is ever started

  bool ready() const { return ready_; }
  const InputStateSet& states() const { return states_; }

 protected:
  // Reads "<prefix>Enabled", "<prefix>BindInputStates" and "<prefix>ForceFeedback".
  TCustomInput(const std::vector<StoredProperty>& properties, std::string_view prefix,
               bool enabled_by_default, bool bound_by_default);

  bool usable(DeviceAccess access) const {
    return ready_ && Enabled && access == DeviceAccess::Reporting;
  }

  // Set-up happens once for the whole run; a second attempt is passed over.
  bool begin_set_up() {
    if (set_up_attempted_) return false;
    set_up_attempted_ = true;
    return true;
  }

  InputStateSet states_;
  bool ready_ = false;

 private:
  bool set_up_attempted_ = false;
};

// The joystick's values at the last update: axes on their stored scale, buttons as read (bit i is
// button i + 1). All zero while it reports nothing.
struct JoystickState {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Z = 0;
  std::uint32_t buttons = 0;
};

class TJoystick : public TCustomInput {
 public:
  explicit TJoystick(const std::vector<StoredProperty>& properties);

  bool AutoCenter;  // kept with the settings; our devices have no spring to centre
  std::int32_t ID;  // position among the joysticks attached at each update; below 0: none
  std::int32_t DeadZoneX, DeadZoneY, DeadZoneZ;  // percent of the travel from the centre
  std::int32_t RangeX, RangeY, RangeZ;

  // Once, at loading: opens the device for the joystick at position ID if Enabled and ID is 0 or
  // more; a joystick plugged in later is read from its arrival. A null device, or a failed open,
  // leaves the joystick not ready for the whole run.
  void set_up(JoystickDevice* device);
  void refresh(DeviceAccess access);

  const JoystickState& state() const { return state_; }

 private:
  JoystickDevice* device_ = nullptr;
  JoystickState state_;
};

class TKeyboard : public TCustomInput {
 public:
  explicit TKeyboard(const std::vector<StoredProperty>& properties);

  KeyAssigns Assigns;

  // Once, at loading: opens the keyboard if Enabled. A null device, or a failed open, leaves the
  // keyboard not ready for the whole run.
  void set_up(KeyboardDevice* device);
  void refresh(DeviceAccess access);

  // The keys down at the last update, by virtual-key code.
  const VirtualKeyFlags& keys() const { return keys_; }

 private:
  KeyboardDevice* device_ = nullptr;
  VirtualKeyFlags keys_{};
};

// The mouse is switched off in this program: it is never set up and never reports a state.
class TMouse : public TCustomInput {
 public:
  explicit TMouse(const std::vector<StoredProperty>& properties);

  void refresh(DeviceAccess access);
};

class TDXInput {
 public:
  // `properties`: the DXInput1 object's stored properties. Either device may be null (none).
  TDXInput(const std::vector<StoredProperty>& properties, KeyboardDevice* keyboard,
           JoystickDevice* joystick, const ForegroundWindow& foreground);
  TDXInput(const TDXInput&) = delete;
  TDXInput& operator=(const TDXInput&) = delete;

  // Loading of the main window's definition is complete: sets the devices up, once for the whole
  // run, then runs one Update. Later calls do nothing.
  void loaded();

  // Refreshes every device and brings States up to date by the edge rule: a state joins States
  // only at the update where some bound device first reports it, and leaves only at the update
  // where no bound device reports it any more.
  void Update();

  // The main window has stopped being the foreground window. No frame step runs until it is back
  // in front, so without this the edge rule would never see the keys that were down go up. This
  // is the update that the devices give from behind: with ActiveOnly none reports anything, every
  // state that was on switches off, and a key still held when the window is back in front
  // counts as a new press.
  void main_window_sent_behind();

  bool ActiveOnly;
  bool UseDirectInput;  // kept with the settings; our devices are read the same way either way

  // Devices in their stored order, which is also the order of every update.
  TJoystick Joystick;
  TKeyboard Keyboard;
  TMouse Mouse;

  // The component's set. The frame step tests Button1 here and removes it.
  InputStateSet States;

 private:
  void update(DeviceAccess access);

  KeyboardDevice* keyboard_device_;
  JoystickDevice* joystick_device_;
  const ForegroundWindow& foreground_;
  InputStateSet previous_joined_;
  bool loaded_ = false;
};

}  // namespace zarvel
