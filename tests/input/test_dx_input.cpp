// The input component through fake devices: the edge rule as the frame step sees it, the key
// table, the foreground rule, the joystick's dead zone and hot-plugging, and the devices' one-time
// set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/joined.h"
#include "input/dx_input.h"
#include "input_test_support.h"
#include "media/byte_writer.h"
#include "platform/fake/fake_foreground.h"
#include "platform/fake/fake_joystick.h"
#include "platform/fake/fake_keyboard.h"
#include "tests/support/test_names.h"

namespace zarvel {
namespace {

using test_support::stored_dx_input_properties;
using test_support::with_setting;
using testing_support::binary_setting;
using testing_support::boolean_setting;
using testing_support::integer_setting;

// Missing passes a null device pointer to the component. That differs from a connected fake with
// no joystick attached, which still exists and can be opened.
enum class JoystickWiring { Connected, Missing };

// The component with fake devices, made from the stored properties. With the joystick missing
// the component is given no joystick device at all.
struct InputRig {
  // Construction opens no device. That waits for loaded(), so a test can still hold keys down,
  // make opening fail or swap the joystick's raw range before calling it.
  explicit InputRig(const std::vector<StoredProperty>& properties = stored_dx_input_properties(),
                    int joysticks_attached = 1, JoystickWiring wiring = JoystickWiring::Connected)
      : joystick(joysticks_attached),
        input(properties, &keyboard, wiring == JoystickWiring::Connected ? &joystick : nullptr,
              foreground) {}

  // What the frame step does with the component: update, then take Button1 out if it is there.
  bool frame_step_finds_press() {
    // The order matters: Update adds the press, and taking it out afterwards marks it as handled.
    // A key that stays down does not put Button1 back, so the next call gives false until the
    // button has been seen released and pressed again. Other states are left in the set.
    input.Update();
    const bool pressed = input.States.contains(InputState::Button1);
    input.States.remove(InputState::Button1);
    return pressed;
  }

  // The fakes must be declared before the component, which is given their addresses. Members are
  // built in this order and destroyed in reverse, so the devices outlive the component that refers
  // to them.
  FakeKeyboard keyboard;
  FakeJoystick joystick;
  FakeForeground foreground;
  TDXInput input;
};

// The actions a script can take before an update: keys pressed and released, joystick button
// 1, the joystick pulled out and plugged in, the main window's place, the joystick's reads.
struct Action {
  std::string_view word;
  // A plain function pointer is enough because the lambdas below capture nothing, and it lets the
  // table be constexpr.
  void (*apply)(InputRig& rig);
};
// Keys are given by their virtual-key codes. The actions only change the fakes; the component
// notices nothing until its next Update, which is what lets scripts place several changes between
// two updates.
constexpr Action kActions[] = {
    {"+space", [](InputRig& rig) { rig.keyboard.press(0x20); }},
    {"-space", [](InputRig& rig) { rig.keyboard.release(0x20); }},
    {"+z", [](InputRig& rig) { rig.keyboard.press(0x5A); }},
    {"-z", [](InputRig& rig) { rig.keyboard.release(0x5A); }},
    {"+up", [](InputRig& rig) { rig.keyboard.press(0x26); }},
    {"-up", [](InputRig& rig) { rig.keyboard.release(0x26); }},
    {"+f2", [](InputRig& rig) { rig.keyboard.press(0x71); }},
    {"-f2", [](InputRig& rig) { rig.keyboard.release(0x71); }},
    {"+joy1", [](InputRig& rig) { rig.joystick.press_button(1); }},
    {"-joy1", [](InputRig& rig) { rig.joystick.release_button(1); }},
    {"unplug", [](InputRig& rig) { rig.joystick.set_attached(0); }},
    {"plug", [](InputRig& rig) { rig.joystick.set_attached(1); }},
    {"behind", [](InputRig& rig) { rig.foreground.send_behind(); }},
    {"front", [](InputRig& rig) { rig.foreground.bring_to_front(); }},
    {"readfail",
     [](InputRig& rig) { rig.joystick.set_read_outcome(FakeJoystick::ReadOutcome::Fails); }},
    {"readok",
     [](InputRig& rig) { rig.joystick.set_read_outcome(FakeJoystick::ReadOutcome::Succeeds); }},
};

// Applies one update's actions, words of kActions separated by spaces.
void apply_actions(InputRig& rig, const std::string& actions) {
  // Words are applied from left to right, so "+space -space" leaves the key up before the update
  // runs. An empty string applies nothing.
  std::istringstream words(actions);
  std::string word;
  while (words >> word) {
    const auto action = std::ranges::find(kActions, word, &Action::word);
    if (action == std::end(kActions)) {
      // ADD_FAILURE does not stop the test: a mistyped word is reported and the rest of the script
      // still runs.
      ADD_FAILURE() << "unknown action " << word;
    } else {
      action->apply(rig);
    }
  }
}

// Runs a script of updates separated by '|' and gives, per update, 1 where the frame step found
// a press of Button1 and 0 where it did not.
std::string presses_seen(InputRig& rig, const std::string& script) {
  // A script with n bars makes n + 1 updates, because the text after the last bar is a step too,
  // even when empty. So "+space|-space|+space|" has four steps and gives "1010", its last 0 coming
  // from an update with Space still held.
  std::string seen;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = script.find('|', start);
    apply_actions(rig,
                  script.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    seen += rig.frame_step_finds_press() ? '1' : '0';
    // Leaving only after the update has run is what gives the last step its result.
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return seen;
}

struct PressCase {
  std::string name;
  std::string script;   // actions before each update, updates separated by '|'
  std::string presses;  // per update: 1 where the frame step finds Button1
};

// Prints the short name alone, since some scripts run to hundreds of steps.
void PrintTo(const PressCase& press_case, std::ostream* out) { *out << press_case.name; }

class FireButtonPresses : public testing::TestWithParam<PressCase> {};

TEST_P(FireButtonPresses, FrameStepSeesEachPressOnce) {
  // Loading runs an update of its own, before any key is down, so the first step of each script
  // starts from a released button.
  InputRig rig;
  rig.input.loaded();
  EXPECT_EQ(presses_seen(rig, GetParam().script), GetParam().presses);
}

// Button1 counts as down while any of Space, Z or joystick button 1 is down, and only its change
// from up to down is a press. In "+space|+z||-space||-z|+z" Z keeps it down after Space goes up,
// so the sixth update is the first to see it up and the seventh gives the second press: "1000001".
// Changes that cancel out between two updates leave no trace, whichever way round they happen.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FireButtonPresses,
    testing::Values(
        PressCase{"SpaceHeldForManyUpdatesIsOnePress", joined("+space", std::string(300, '|')),
                  joined("1", std::string(300, '0'))},
        PressCase{"ReleasedForOneUpdateThenPressedAgain", "+space|-space|+space|", "1010"},
        PressCase{"ZWhileSpaceHeldIsNoSecondPress", "+space|+z||-space||-z|+z", "1000001"},
        PressCase{"JoystickButtonWhileSpaceHeldIsNoSecondPress",
                  "+space|+joy1|-space||-joy1|+space", "100001"},
        PressCase{"NewPressNeedsSpaceZAndButtonReleasedForOneUpdate",
                  "+space +z +joy1|-space|-z|-joy1 +space|-space|+space", "100001"},
        PressCase{"PressBetweenTwoUpdatesIsNeverSeen", "+space -space||+z -z||+joy1 -joy1|",
                  "000000"},
        PressCase{"ReleaseAndPressBetweenTwoUpdatesIsNoNewPress", "+space|-space +space||", "1000"},
        PressCase{"ZAlone", "+z||-z|+z", "1001"},
        PressCase{"JoystickButtonOneAlone", "+joy1||-joy1|+joy1", "1001"},
        PressCase{"FocusLostThenBackWithSpaceHeldIsANewPress", "+space||behind|front|", "10010"},
        PressCase{"SpaceHeldAcrossManyReturnsIsAPressAtEach",
                  [] {
                    // Space is never released here. Each "behind" update switches Button1 off and
                    // each "front" update finds it down again, so every return is a new press.
                    std::string script = "+space|";
                    for (int back = 0; back < 100; ++back) script += "behind|front|";
                    return script;
                  }(),
                  [] {
                    // The lengths must agree: the script has 1 + 2 * 100 bars and so 202 updates,
                    // matched by the first "1", a hundred pairs of "01" and the closing "0" for
                    // the empty last step.
                    std::string presses = "1";
                    for (int back = 0; back < 100; ++back) presses += "01";
                    return presses + "0";
                  }()},
        PressCase{"PressWhileBehindCountsWhenBackInFront", "behind|+space|front|", "0010"},
        PressCase{"PressAndReleaseWhileBehindIsNeverSeen", "behind +space|-space|front|", "0000"},
        PressCase{"JoystickButtonWhileBehindCountsWhenBackInFront", "behind +joy1|front", "01"},
        PressCase{"FailedJoystickReadReleasesItsButton", "+joy1|readfail|readok|", "1010"},
        PressCase{"JoystickPulledOutWhileHeldIsARelease", "+joy1|unplug||plug|", "10010"},
        PressCase{"JoystickPluggedInWithButtonHeldIsAPress", "unplug +joy1||plug|", "0010"},
        PressCase{"JoystickPulledOutWhileSpaceHeldIsNoNewPress", "+space +joy1|unplug|-joy1 plug|",
                  "1000"}),
    testing_support::PrintedTestName());

// Uses Update directly, without the removal the frame step does, to show what happens to a press
// nobody takes out. Z goes down before Space comes up, with no update between, so Button1 is held
// throughout and stays in the set. It leaves only at the update that finds both keys up.
TEST(DXInput, PressLeftInTheSetStaysUntilEveryKeyIsReleased) {
  InputRig rig;
  rig.input.loaded();
  rig.keyboard.press(0x20);
  rig.input.Update();
  EXPECT_EQ(rig.input.States, InputStateSet{InputState::Button1});
  rig.keyboard.press(0x5A);
  rig.keyboard.release(0x20);
  rig.input.Update();
  EXPECT_EQ(rig.input.States, InputStateSet{InputState::Button1});
  rig.keyboard.release(0x5A);
  rig.input.Update();
  EXPECT_EQ(rig.input.States, InputStateSet{});
}

TEST(DXInput, SentBehindIsAnUpdateThatSeesNothing) {
  struct Case {
    bool active_only;
    InputStateSet states_behind;   // after the update from behind
    bool held_space_is_new_press;  // at the first update back in front
  };
  // After two frame steps Button1 has been taken out and only Up remains. With ActiveOnly the set
  // empties and both keys count as released, so the held Space is a new press on return. Without
  // it Up stays, and Space was never seen to go up.
  const Case cases[] = {
      {true, InputStateSet{}, true},
      // Without ActiveOnly the keys are seen from behind as well: nothing switches off.
      {false, InputStateSet{InputState::Up}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active_only ? "ActiveOnly" : "not ActiveOnly");
    InputRig rig;
    rig.input.ActiveOnly = c.active_only;
    rig.input.loaded();
    rig.keyboard.press(0x20);
    rig.keyboard.press(0x26);
    EXPECT_TRUE(rig.frame_step_finds_press());
    EXPECT_FALSE(rig.frame_step_finds_press());
    // The fake foreground is left in front, so the emptied set has to come from this call and not
    // from an Update that finds the window behind.
    rig.input.main_window_sent_behind();
    EXPECT_EQ(rig.input.States, c.states_behind);
    EXPECT_EQ(rig.frame_step_finds_press(), c.held_space_is_new_press);
    EXPECT_FALSE(rig.frame_step_finds_press());
  }
}

// loaded() is not called, so these values come from the constructor alone, and the set of states
// is still empty.
TEST(DXInput, TakesItsStoredSettings) {
  InputRig rig;
  const TDXInput& input = rig.input;
  EXPECT_TRUE(input.ActiveOnly);
  EXPECT_TRUE(input.UseDirectInput);
  EXPECT_TRUE(input.Joystick.Enabled);
  EXPECT_TRUE(input.Joystick.BindInputStates);
  EXPECT_FALSE(input.Joystick.ForceFeedback);
  EXPECT_TRUE(input.Joystick.AutoCenter);
  EXPECT_EQ(input.Joystick.ID, 0);
  EXPECT_EQ(input.Joystick.DeadZoneX, 50);
  EXPECT_EQ(input.Joystick.DeadZoneY, 50);
  EXPECT_EQ(input.Joystick.DeadZoneZ, 50);
  EXPECT_EQ(input.Joystick.RangeX, 1000);
  EXPECT_EQ(input.Joystick.RangeY, 1000);
  EXPECT_EQ(input.Joystick.RangeZ, 1000);
  EXPECT_TRUE(input.Keyboard.Enabled);
  EXPECT_TRUE(input.Keyboard.BindInputStates);
  // Ties the bytes stored in the form file to the table built into the program; changing one
  // without the other fails here.
  EXPECT_EQ(input.Keyboard.Assigns, default_key_assigns());
  EXPECT_FALSE(input.Mouse.Enabled);
  EXPECT_FALSE(input.Mouse.BindInputStates);
  EXPECT_TRUE(input.States.empty());
}

// Each value differs from the stored default, so a setting that was ignored would show.
// Joystick.ID 3 is accepted with one joystick attached, because nothing is opened before loaded().
TEST(DXInput, OtherSettingsAreTaken) {
  std::vector<StoredProperty> properties = stored_dx_input_properties();
  properties = with_setting(properties, boolean_setting("ActiveOnly", false));
  properties = with_setting(properties, integer_setting("Joystick.ID", 3));
  properties = with_setting(properties, integer_setting("Joystick.RangeX", 250));
  properties = with_setting(properties, integer_setting("Joystick.DeadZoneY", 10));
  properties = with_setting(properties, boolean_setting("Keyboard.BindInputStates", false));
  InputRig rig(properties);
  EXPECT_FALSE(rig.input.ActiveOnly);
  EXPECT_EQ(rig.input.Joystick.ID, 3);
  EXPECT_EQ(rig.input.Joystick.RangeX, 250);
  EXPECT_EQ(rig.input.Joystick.DeadZoneY, 10);
  EXPECT_FALSE(rig.input.Keyboard.BindInputStates);
}

TEST(DXInput, AssignsOfTheWrongSizeIsAReadErrorNamingIt) {
  // The full table is 432 bytes: 36 states with three four-byte codes each. One byte less must be
  // refused, and the message must name the property.
  const auto properties =
      with_setting(stored_dx_input_properties(),
                   binary_setting("Keyboard.Assigns", std::vector<std::byte>(431, std::byte{0})));
  FakeKeyboard keyboard;
  FakeForeground foreground;
  try {
    TDXInput input(properties, &keyboard, nullptr, foreground);
    FAIL() << "no error";
  } catch (const EReadError& error) {
    EXPECT_NE(std::string(error.what()).find("Keyboard.Assigns"), std::string::npos);
  }
}

TEST(DXInput, JoystickIdBeyondThirtyTwoBitsIsAReadErrorNamingIt) {
  // 1LL << 32 has 32 zero low bits, so cutting it down to 32 bits would quietly give the valid ID
  // 0. The constructor has to refuse it instead.
  const auto properties =
      with_setting(stored_dx_input_properties(), integer_setting("Joystick.ID", 1LL << 32));
  FakeForeground foreground;
  try {
    TDXInput input(properties, nullptr, nullptr, foreground);
    FAIL() << "no error";
  } catch (const EReadError& error) {
    EXPECT_NE(std::string(error.what()).find("Joystick.ID"), std::string::npos);
  }
}

// The keys that set states nothing reads: each changes the component's set by exactly its state.
struct BoundKeyCase {
  std::uint8_t virtual_key;
  InputState state;
};

// The int conversion is needed because a std::uint8_t would be written as a character.
void PrintTo(const BoundKeyCase& key_case, std::ostream* out) {
  *out << "key 0x" << std::hex << int{key_case.virtual_key} << " -> "
       << input_state_name(key_case.state);
}

class BoundKeys : public testing::TestWithParam<BoundKeyCase> {};

// Checks three views of one key: the component's set, the keyboard's own states and the raw key
// array indexed by virtual-key code. Nothing removes the state by hand, so the empty set at the
// end shows that releasing the key is enough to clear it, for the directions as well as the
// buttons.
TEST_P(BoundKeys, KeySetsExactlyItsState) {
  InputRig rig;
  rig.input.loaded();
  rig.keyboard.press(GetParam().virtual_key);
  rig.input.Update();
  EXPECT_EQ(rig.input.States, InputStateSet{GetParam().state});
  EXPECT_EQ(rig.input.Keyboard.states(), InputStateSet{GetParam().state});
  EXPECT_TRUE(rig.input.Keyboard.keys()[GetParam().virtual_key]);
  rig.keyboard.release(GetParam().virtual_key);
  rig.input.Update();
  EXPECT_TRUE(rig.input.States.empty());
}

// Covers the 17 bound keys: three for each direction, two each for Button1 and Button2, and one
// for Button9. A key added to the table needs a row here and, unless it sets Button1, an entry in
// kUnreadKeys as well, or UnboundKeysSetNothing will fail.
INSTANTIATE_TEST_SUITE_P(
    Table, BoundKeys,
    testing::Values(BoundKeyCase{0x4B, InputState::Up}, BoundKeyCase{0x26, InputState::Up},
                    BoundKeyCase{0x68, InputState::Up}, BoundKeyCase{0x4A, InputState::Down},
                    BoundKeyCase{0x28, InputState::Down}, BoundKeyCase{0x62, InputState::Down},
                    BoundKeyCase{0x48, InputState::Left}, BoundKeyCase{0x25, InputState::Left},
                    BoundKeyCase{0x64, InputState::Left}, BoundKeyCase{0x4C, InputState::Right},
                    BoundKeyCase{0x27, InputState::Right}, BoundKeyCase{0x66, InputState::Right},
                    BoundKeyCase{0x5A, InputState::Button1},
                    BoundKeyCase{0x20, InputState::Button1},
                    BoundKeyCase{0x58, InputState::Button2},
                    BoundKeyCase{0x0D, InputState::Button2},
                    BoundKeyCase{0x71, InputState::Button9}),
    testing_support::PrintedTestName());

// Every key of the stored table but Z and Space.
constexpr std::uint8_t kUnreadKeys[] = {0x4B, 0x26, 0x68, 0x4A, 0x28, 0x62, 0x48, 0x25,
                                        0x64, 0x4C, 0x27, 0x66, 0x58, 0x0D, 0x71};

TEST(DXInput, UnreadKeysNeverGiveAPress) {
  InputRig rig;
  rig.input.loaded();
  // The keys are never released, so they pile up and each step also checks the combination so far.
  // The frame step takes out Button1 alone, which is why the other six states are all still in the
  // set at the end.
  for (const std::uint8_t key : kUnreadKeys) {
    rig.keyboard.press(key);
    EXPECT_FALSE(rig.frame_step_finds_press()) << int{key};
  }
  EXPECT_EQ(rig.input.States,
            (InputStateSet{InputState::Up, InputState::Down, InputState::Left, InputState::Right,
                           InputState::Button2, InputState::Button9}));
}

TEST(DXInput, UnboundKeysSetNothing) {
  InputRig rig;
  rig.input.loaded();
  // Every code is pressed and the 17 bound ones are released before the only Update that follows,
  // so the component sees just the remaining 239 keys. Code 0 is among them, although empty places
  // in the table hold 0.
  for (int key = 0; key < 256; ++key) rig.keyboard.press(static_cast<std::uint8_t>(key));
  for (const std::uint8_t bound : kUnreadKeys) rig.keyboard.release(bound);
  rig.keyboard.release(0x5A);
  rig.keyboard.release(0x20);
  rig.input.Update();
  EXPECT_TRUE(rig.input.States.empty());
}

// Which codes of the table can match a key: 1 to 255, each its own key; 0 and anything above 255
// never, not even through their low byte.
struct CodeCase {
  // The code is 32 bits wide, as the table stores it, while the key is one byte. That difference
  // is what the cases above 255 test.
  std::uint32_t code;
  std::uint8_t key_down;
  bool matches;
};

void PrintTo(const CodeCase& code_case, std::ostream* out) {
  *out << "code 0x" << std::hex << code_case.code << " with key 0x" << int{code_case.key_down}
       << " down";
}

class AssignCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(AssignCodes, OnlyCodesOneTo255MatchTheirKey) {
  std::vector<std::byte> bytes(432, std::byte{0});
  // Button1's row starts at 4 * 12 = 48; the code goes in its second place.
  const std::uint32_t code = GetParam().code;
  // Codes take four bytes each, so the second place is at 48 + 4 = 52. The first place keeps its
  // 0, which also shows that an empty place does not end the search along the row.
  write_u32_at(bytes, 52, code);
  InputRig rig(with_setting(stored_dx_input_properties(),
                            binary_setting("Keyboard.Assigns", std::move(bytes))));
  rig.input.loaded();
  rig.keyboard.press(GetParam().key_down);
  rig.input.Update();
  EXPECT_EQ(rig.input.States.contains(InputState::Button1), GetParam().matches);
}

// With code 0x00 and key 0 down the whole table is zero, and still nothing matches. 0x100, 0x120
// and 0xFFFFFF20 have the low bytes 0x00, 0x20 and 0x20 of the key held, so they would match if
// the code were cut to a byte.
INSTANTIATE_TEST_SUITE_P(Codes, AssignCodes,
                         testing::Values(CodeCase{0x20, 0x20, true}, CodeCase{0x01, 0x01, true},
                                         CodeCase{0xFF, 0xFF, true}, CodeCase{0x41, 0x20, false},
                                         CodeCase{0x00, 0x00, false}, CodeCase{0x100, 0x00, false},
                                         CodeCase{0x120, 0x20, false},
                                         CodeCase{0xFFFFFF20u, 0x20, false}),
                         testing_support::PrintedTestName());

TEST(DXInput, ActiveOnlyOffReportsWhileBehind) {
  InputRig rig(with_setting(stored_dx_input_properties(), boolean_setting("ActiveOnly", false)));
  rig.input.loaded();
  // Sent behind after loading and left there, so every update of the script runs from behind. In
  // the second one the joystick's button takes over from Space, so Button1 stays down and the next
  // press is Z's, in the fourth: "1001".
  rig.foreground.send_behind();
  EXPECT_EQ(presses_seen(rig, "+space|+joy1 -space|-joy1|+z"), "1001");
}

TEST(DXInput, BehindTheWholeSetTurnsOff) {
  InputRig rig;
  rig.input.loaded();
  rig.keyboard.press(0x20);
  rig.keyboard.press(0x26);
  rig.joystick.press_button(2);
  // The set is filled from both devices, keys, a button and an axis, so that one update from
  // behind has something of each kind to clear.
  rig.joystick.push_axis(FakeJoystick::Axis::X, -1.0);
  rig.input.Update();
  EXPECT_EQ(rig.input.States, (InputStateSet{InputState::Button1, InputState::Up, InputState::Left,
                                             InputState::Button2}));
  // Nothing is released on the fakes. The states must go because of the window's place, and the
  // joystick's scaled X must return to 0 along with them.
  rig.foreground.send_behind();
  rig.input.Update();
  EXPECT_TRUE(rig.input.States.empty());
  EXPECT_TRUE(rig.input.Keyboard.states().empty());
  EXPECT_TRUE(rig.input.Joystick.states().empty());
  EXPECT_EQ(rig.input.Joystick.state().X, 0);
}

// BindInputStates decides only whether a device's states reach the component's set; the keyboard's
// own states are still worked out.
TEST(DXInput, UnboundKeyboardStillRefreshesButReachesNothing) {
  InputRig rig(with_setting(stored_dx_input_properties(),
                            boolean_setting("Keyboard.BindInputStates", false)));
  rig.input.loaded();
  rig.keyboard.press(0x20);
  rig.input.Update();
  EXPECT_EQ(rig.input.Keyboard.states(), InputStateSet{InputState::Button1});
  EXPECT_TRUE(rig.input.States.empty());
  // Space is still held and already counts as Button1 within the keyboard. The joystick's press
  // must appear all the same, so an unbound device must not hide another's press.
  rig.joystick.press_button(1);
  rig.input.Update();
  EXPECT_EQ(rig.input.States, InputStateSet{InputState::Button1});
}

TEST(DXInput, JoystickButtonsAreButtonStates) {
  InputRig rig;
  rig.input.loaded();
  // Button n is bit n - 1 of the mask, so button 32 is 1u << 31, which needs the unsigned type.
  // Each button is released before the next is pressed, so every update finds exactly one.
  for (int button = 1; button <= 32; ++button) {
    rig.joystick.press_button(button);
    rig.input.Update();
    EXPECT_EQ(rig.input.Joystick.states(), InputStateSet{button_state(button)}) << button;
    EXPECT_EQ(rig.input.Joystick.state().buttons, 1u << (button - 1));
    rig.joystick.release_button(button);
  }
}

// The dead zone on both kinds of raw range: unsigned 0 to 65535 and signed -32768 to 32767.
struct DeadZoneCase {
  FakeJoystick::Axis axis;
  double travel;  // fraction of the way from the centre to an end, signed
  InputStateSet expected;
};

// The names are indexed by the enum's value, so their order must follow FakeJoystick::Axis.
void PrintTo(const DeadZoneCase& zone_case, std::ostream* out) {
  static const char* const kAxes[] = {"X", "Y", "Z"};
  *out << kAxes[static_cast<int>(zone_case.axis)] << " at " << zone_case.travel;
}

class JoystickDeadZone : public testing::TestWithParam<
                             std::tuple<DeadZoneCase, std::pair<std::int32_t, std::int32_t>>> {};

TEST_P(JoystickDeadZone, DirectionOnlyPastHalfTheTravel) {
  const auto& [zone_case, raw_range] = GetParam();
  InputRig rig;
  // Assigned into the existing member rather than built elsewhere, because the component already
  // holds that object's address. It comes before loaded(), which opens the device.
  rig.joystick = FakeJoystick(1, raw_range.first, raw_range.second);
  rig.input.loaded();
  rig.joystick.push_axis(zone_case.axis, zone_case.travel);
  rig.input.Update();
  EXPECT_EQ(rig.input.Joystick.states(), zone_case.expected);
  EXPECT_EQ(rig.input.States, zone_case.expected);
}

// Twelve positions on two raw ranges give 24 cases. The stored dead zone is 50 percent, so 0.49 of
// the travel gives nothing and 0.51 a direction, the same on either range. Negative Y is Up and
// positive Y is Down. Z gives no direction even at its ends.
INSTANTIATE_TEST_SUITE_P(
    Travel, JoystickDeadZone,
    testing::Combine(testing::Values(DeadZoneCase{FakeJoystick::Axis::X, -0.49, {}},
                                     DeadZoneCase{FakeJoystick::Axis::X, -0.51, {InputState::Left}},
                                     DeadZoneCase{FakeJoystick::Axis::X, 0.49, {}},
                                     DeadZoneCase{FakeJoystick::Axis::X, 0.51, {InputState::Right}},
                                     DeadZoneCase{FakeJoystick::Axis::X, -1.0, {InputState::Left}},
                                     DeadZoneCase{FakeJoystick::Axis::Y, -0.49, {}},
                                     DeadZoneCase{FakeJoystick::Axis::Y, -0.51, {InputState::Up}},
                                     DeadZoneCase{FakeJoystick::Axis::Y, 0.49, {}},
                                     DeadZoneCase{FakeJoystick::Axis::Y, 0.51, {InputState::Down}},
                                     DeadZoneCase{FakeJoystick::Axis::Y, 1.0, {InputState::Down}},
                                     DeadZoneCase{FakeJoystick::Axis::Z, -1.0, {}},
                                     DeadZoneCase{FakeJoystick::Axis::Z, 1.0, {}}),
                     testing::Values(std::pair<std::int32_t, std::int32_t>{0, 65535},
                                     std::pair<std::int32_t, std::int32_t>{-32768, 32767})),
    testing_support::PrintedTestName());

// The axis holds the raw value with its minimum and maximum, the range is the result at full
// travel, and the dead zone is a percentage of the way from the centre to an end.
struct ScaleCase {
  JoystickAxis axis;
  std::int32_t range;
  std::int32_t dead_zone;
  std::int32_t expected;
};

void PrintTo(const ScaleCase& scale, std::ostream* out) {
  *out << scale.axis.value << " on " << scale.axis.minimum << ".." << scale.axis.maximum
       << ", range " << scale.range << ", dead zone " << scale.dead_zone << "%";
}

class JoystickAxisScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(JoystickAxisScale, LinearFromTheEdgeOfTheDeadZone) {
  const ScaleCase& scale = GetParam();
  EXPECT_EQ(scale_joystick_axis(scale.axis, scale.range, scale.dead_zone), scale.expected);
}

// On -1000 to 1000 a dead zone of 50 ends at 500. From there the result rises in proportion: 750
// gives (750 - 500) * 1000 / 500 = 500, and 501 gives 2. A raw 5000 is held to the full 1000. At
// 16385 the proportion is well under 1, yet the result is 1, so a value just past the edge is not
// rounded down to 0. A dead zone of 100 percent and an axis without travel give 0, the two cases
// where a plain division would be by zero.
INSTANTIATE_TEST_SUITE_P(
    Values, JoystickAxisScale,
    testing::Values(
        ScaleCase{{0, -1000, 1000}, 1000, 50, 0},
        ScaleCase{{500, -1000, 1000}, 1000, 50, 0},  // the edge itself
        ScaleCase{{-500, -1000, 1000}, 1000, 50, 0}, ScaleCase{{501, -1000, 1000}, 1000, 50, 2},
        ScaleCase{{750, -1000, 1000}, 1000, 50, 500},
        ScaleCase{{-750, -1000, 1000}, 1000, 50, -500},
        ScaleCase{{1000, -1000, 1000}, 1000, 50, 1000},
        ScaleCase{{-1000, -1000, 1000}, 1000, 50, -1000},
        ScaleCase{{5000, -1000, 1000}, 1000, 50, 1000},  // past the end
        ScaleCase{{32767, -32768, 32767}, 1000, 50, 1000},
        ScaleCase{{-32768, -32768, 32767}, 1000, 50, -1000},
        ScaleCase{{0, -32768, 32767}, 1000, 50, 0},
        ScaleCase{{16385, -32768, 32767}, 1000, 50, 1},  // just past half-way
        ScaleCase{{65535, 0, 65535}, 1000, 50, 1000}, ScaleCase{{0, 0, 65535}, 1000, 50, -1000},
        ScaleCase{{1, -1000, 1000}, 1000, 0, 1}, ScaleCase{{500, -1000, 1000}, 1000, 0, 500},
        ScaleCase{{1000, -1000, 1000}, 1000, 100, 0},
        ScaleCase{{100, 100, 100}, 1000, 50, 0},  // an axis with no travel
        ScaleCase{{1000, -1000, 1000}, 0, 50, 0}),
    testing_support::PrintedTestName());

// Without a joystick, or with one that never answers, the program behaves as with an untouched
// one: the same sets after every update of the same keyboard script.
enum class JoystickSetup { Untouched, NoDevice, NoneAttached, OpenFails, ReadsFail };

// The names follow the order of JoystickSetup, whose value is the index.
void PrintTo(JoystickSetup setup, std::ostream* out) {
  static const char* const kNames[] = {"Untouched", "NoDevice", "NoneAttached", "OpenFails",
                                       "ReadsFail"};
  *out << kNames[static_cast<int>(setup)];
}

class NoJoystick : public testing::TestWithParam<JoystickSetup> {};

// Records two sets for each of the 11 updates, the component's and the joystick's own, so a
// difference in either shows. The script mixes keys, a trip behind and back, and a step without
// any action.
std::vector<InputStateSet> sets_after_script(JoystickSetup setup) {
  InputRig rig(
      stored_dx_input_properties(), setup == JoystickSetup::NoneAttached ? 0 : 1,
      setup == JoystickSetup::NoDevice ? JoystickWiring::Missing : JoystickWiring::Connected);
  // Both failures are set before loaded(), which opens the joystick and reads it for the first
  // time.
  if (setup == JoystickSetup::OpenFails) rig.joystick.set_open_fails();
  if (setup == JoystickSetup::ReadsFail) {
    rig.joystick.set_read_outcome(FakeJoystick::ReadOutcome::Fails);
  }
  rig.input.loaded();
  std::vector<InputStateSet> sets;
  for (const char* actions : {"+space", "+up", "-space +z", "", "-z -up +f2", "behind", "+space",
                              "front", "-space", "-f2", "+z"}) {
    apply_actions(rig, actions);
    rig.input.Update();
    // Copied before Button1 is taken out, so presses are part of the record. The removal then does
    // what the frame step does, and a later press can be told from one left over.
    sets.push_back(rig.input.States);
    sets.push_back(rig.input.Joystick.states());
    rig.input.States.remove(InputState::Button1);
  }
  return sets;
}

TEST_P(NoJoystick, BehavesAsAnUntouchedJoystick) {
  // The untouched joystick is run through the same script rather than compared with a written
  // list, so the script can change without new expected values.
  EXPECT_EQ(sets_after_script(GetParam()), sets_after_script(JoystickSetup::Untouched));
}

INSTANTIATE_TEST_SUITE_P(Setups, NoJoystick,
                         testing::Values(JoystickSetup::NoDevice, JoystickSetup::NoneAttached,
                                         JoystickSetup::OpenFails, JoystickSetup::ReadsFail),
                         testing_support::PrintedTestName());

TEST(DXInputSetUp, LoadedOpensEachDeviceOnceAndUpdatesOnce) {
  InputRig rig;
  // Held before loading, so the set checked after loaded() shows whether loading's own update read
  // the keyboard.
  rig.keyboard.press(0x20);
  EXPECT_FALSE(rig.input.Keyboard.ready());
  rig.input.loaded();
  EXPECT_EQ(rig.keyboard.open_count(), 1);
  EXPECT_EQ(rig.joystick.open_count(), 1);
  EXPECT_EQ(rig.joystick.opened_position(), 0);
  EXPECT_TRUE(rig.input.Keyboard.ready());
  EXPECT_TRUE(rig.input.Joystick.ready());
  // The stored settings have Mouse.Enabled off, so the mouse does not become ready.
  EXPECT_FALSE(rig.input.Mouse.ready());
  // The one update of loading: a key held at start-up is already a press.
  EXPECT_EQ(rig.keyboard.read_count(), 1);
  EXPECT_EQ(rig.joystick.read_count(), 1);
  EXPECT_EQ(rig.input.States, InputStateSet{InputState::Button1});

  // The second loaded() must neither open nor read again. The keyboard's read count therefore
  // reaches 2 through the one in the first loading and the one in this Update.
  rig.input.loaded();
  rig.input.Update();
  EXPECT_EQ(rig.keyboard.open_count(), 1);
  EXPECT_EQ(rig.joystick.open_count(), 1);
  EXPECT_EQ(rig.keyboard.read_count(), 2);
}

TEST(DXInputSetUp, JoystickOpenedAtItsStoredPosition) {
  // Two joysticks are attached so that position 1 exists; with the stored ID of 0 the test could
  // not tell the setting from a default.
  InputRig rig(with_setting(stored_dx_input_properties(), integer_setting("Joystick.ID", 1)), 2);
  rig.input.loaded();
  EXPECT_EQ(rig.joystick.opened_position(), 1);
  EXPECT_TRUE(rig.input.Joystick.ready());
}

struct SkippedJoystickCase {
  const char* name;
  StoredProperty setting;
};

void PrintTo(const SkippedJoystickCase& skipped, std::ostream* out) { *out << skipped.name; }

class JoystickNotSetUp : public testing::TestWithParam<SkippedJoystickCase> {};

TEST_P(JoystickNotSetUp, NeverOpenedAndNeverReports) {
  // Two joysticks are attached and a button is pressed, so the setting is the only reason for
  // silence. A read count of 0 shows that updates skip the device altogether instead of reading it
  // and dropping the result.
  InputRig rig(with_setting(stored_dx_input_properties(), GetParam().setting), 2);
  rig.input.loaded();
  rig.joystick.press_button(1);
  rig.input.Update();
  EXPECT_EQ(rig.joystick.open_count(), 0);
  EXPECT_EQ(rig.joystick.read_count(), 0);
  EXPECT_FALSE(rig.input.Joystick.ready());
  EXPECT_TRUE(rig.input.States.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, JoystickNotSetUp,
    testing::Values(SkippedJoystickCase{"NotEnabled", boolean_setting("Joystick.Enabled", false)},
                    SkippedJoystickCase{"NegativeId", integer_setting("Joystick.ID", -1)}),
    testing_support::PrintedTestName());

TEST(DXInputSetUp, JoystickAttachedLaterIsUsedWithoutAnotherOpen) {
  // No joystick is attached, yet opening succeeds and the joystick is ready. That is what lets one
  // be plugged in later without a second open.
  InputRig rig(stored_dx_input_properties(), 0);
  rig.input.loaded();
  EXPECT_TRUE(rig.input.Joystick.ready());
  rig.joystick.press_button(1);
  // The button is held from the start, but the first update finds no joystick. The second, after
  // "plug", sees the button down for the first time and counts a press; the last two find it still
  // held.
  EXPECT_EQ(presses_seen(rig, "|plug||"), "0100");
  EXPECT_EQ(rig.joystick.open_count(), 1);
}

TEST(DXInputSetUp, KeyboardThatCannotOpenReportsNothingButJoystickWorks) {
  // Built by hand because InputRig offers no way to choose the keyboard's outcome on opening.
  FakeKeyboard keyboard(FakeKeyboard::OpenOutcome::Fails);
  FakeJoystick joystick;
  FakeForeground foreground;
  TDXInput input(stored_dx_input_properties(), &keyboard, &joystick, foreground);
  input.loaded();
  keyboard.press(0x20);
  input.Update();
  EXPECT_FALSE(input.Keyboard.ready());
  EXPECT_TRUE(input.States.empty());
  // Opening is tried once, in loaded(), and later updates neither try again nor read. The
  // joystick's press below shows that one device's failure leaves the other working.
  EXPECT_EQ(keyboard.open_count(), 1);
  EXPECT_EQ(keyboard.read_count(), 0);
  joystick.press_button(1);
  input.Update();
  EXPECT_EQ(input.States, InputStateSet{InputState::Button1});
}

TEST(DXInputSetUp, KeyboardNotEnabledIsNeverOpened) {
  // The device is present and would open, so the open count of 0 comes from the setting alone.
  InputRig rig(
      with_setting(stored_dx_input_properties(), boolean_setting("Keyboard.Enabled", false)));
  rig.input.loaded();
  rig.keyboard.press(0x20);
  rig.input.Update();
  EXPECT_EQ(rig.keyboard.open_count(), 0);
  EXPECT_TRUE(rig.input.States.empty());
}

TEST(DXInputSetUp, NoDevicesAtAllRunsQuietly) {
  FakeForeground foreground;
  // Null is accepted for both devices, and loading and updating must cope with it even though the
  // stored settings enable keyboard and joystick.
  TDXInput input(stored_dx_input_properties(), nullptr, nullptr, foreground);
  input.loaded();
  input.Update();
  EXPECT_FALSE(input.Keyboard.ready());
  EXPECT_FALSE(input.Joystick.ready());
  EXPECT_TRUE(input.States.empty());
}

TEST(DXInputSetUp, UpdateBeforeLoadingReportsNothing) {
  InputRig rig;
  rig.keyboard.press(0x20);
  // Update does not open devices by itself. Before loaded() it must leave them unread, so a key
  // already held is not reported yet.
  rig.input.Update();
  EXPECT_TRUE(rig.input.States.empty());
  EXPECT_EQ(rig.keyboard.read_count(), 0);
}

}  // namespace
}  // namespace zarvel
