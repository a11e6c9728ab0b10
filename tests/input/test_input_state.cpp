// The input states' numbers and the 5-byte layout of a set of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>

#include "input/input_state.h"
#include "input_test_support.h"
#include "tests/support/test_names.h"

namespace zarvel {
namespace {

using Bytes = std::array<std::uint8_t, 5>;

// Checks that the input states keep fixed numbers and that a set packs them into five bytes, with
// state n at bit n % 8 of byte n / 8. The parameterised suite pins single states to their number
// and bytes, and the plain tests after it cover filling, out-of-range numbers, adding, removing
// and combining. Results are mostly compared through bytes(), so a change in the packing shows
// even when contains() still agrees with itself. The tests share no state and can run in any
// order.
struct LayoutCase {
  InputState state;
  int number;
  Bytes bytes;
};

// The state's name is enough to tell the cases apart, since no state appears twice in the list.
void PrintTo(const LayoutCase& layout, std::ostream* out) {
  *out << input_state_name(layout.state);
}

class InputStateLayout : public testing::TestWithParam<LayoutCase> {};

// Checks the number and the bytes separately, so a renumbered state and a changed packing fail on
// different lines.
TEST_P(InputStateLayout, StateIsOneBitAtItsNumber) {
  const LayoutCase& layout = GetParam();
  EXPECT_EQ(static_cast<int>(layout.state), layout.number);
  const InputStateSet set{layout.state};
  EXPECT_EQ(set.bytes(), layout.bytes);
  EXPECT_TRUE(set.contains(layout.state));
  // Asks for each of the other states as well, so a lookup that tested the wrong bit or a whole
  // byte would be caught.
  for (int other = 0; other < kInputStateCount; ++other) {
    if (other != layout.number) {
      EXPECT_FALSE(set.contains(input_state_number(other))) << other;
    }
  }
}

// Chosen around the byte borders: Button4 is the last bit of byte 0 and Button5 the first of byte
// 1. Button9 has number 12, which is byte 1, bit 4, hence 0x10; Button32 has number 35, byte 4,
// bit 3, hence 0x08.
INSTANTIATE_TEST_SUITE_P(States, InputStateLayout,
                         testing::Values(LayoutCase{InputState::Up, 0, {0x01, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Down, 1, {0x02, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Left, 2, {0x04, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Right, 3, {0x08, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Button1, 4, {0x10, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Button2, 5, {0x20, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Button4, 7, {0x80, 0, 0, 0, 0}},
                                         LayoutCase{InputState::Button5, 8, {0, 0x01, 0, 0, 0}},
                                         LayoutCase{InputState::Button9, 12, {0, 0x10, 0, 0, 0}},
                                         LayoutCase{InputState::Button21, 24, {0, 0, 0, 0x01, 0}},
                                         LayoutCase{InputState::Button29, 32, {0, 0, 0, 0, 0x01}},
                                         LayoutCase{InputState::Button32, 35, {0, 0, 0, 0, 0x08}}),
                         testing_support::PrintedTestName());

// Button n has state number n + 3, so an offset that counted from zero would fail at both ends.
TEST(InputStateSet, ButtonNumbersCountFromOne) {
  EXPECT_EQ(button_state(1), InputState::Button1);
  EXPECT_EQ(button_state(2), InputState::Button2);
  EXPECT_EQ(button_state(32), InputState::Button32);
}

TEST(InputStateSet, AllStatesFillExactlyThirtySixBits) {
  InputStateSet all;
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(all.bytes(), (Bytes{0, 0, 0, 0, 0}));
  for (int number = 0; number < kInputStateCount; ++number) all.add(input_state_number(number));
  // Four full bytes hold 32 states and the remaining four fill the low half of the last byte,
  // hence 0x0F.
  EXPECT_EQ(all.bytes(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_FALSE(all.empty());
}

TEST(InputStateSet, NumbersPastTheStatesNeverSetTheTopBits) {
  InputStateSet set;
  // Numbers 36 to 39 would still fall inside the fifth byte, in its unused top half, and 40 and
  // above beyond the five bytes. Adding any of them must do nothing.
  for (int number = 36; number <= 255; ++number) {
    set.add(input_state_number(number));
    EXPECT_FALSE(set.contains(input_state_number(number))) << number;
  }
  EXPECT_EQ(set.bytes(), (Bytes{0, 0, 0, 0, 0}));
  // 40 would be the first bit of a sixth byte, so removing has to check the range just as adding
  // does.
  set.remove(input_state_number(40));
  EXPECT_EQ(set.bytes(), (Bytes{0, 0, 0, 0, 0}));
}

TEST(InputStateSet, AddAndRemoveTouchOnlyTheirState) {
  InputStateSet set{InputState::Up, InputState::Button1, InputState::Button32};
  set.remove(InputState::Button1);
  EXPECT_EQ(set, (InputStateSet{InputState::Up, InputState::Button32}));
  // Removing a state that is already gone changes nothing; an implementation that flipped the bit
  // would bring it back.
  set.remove(InputState::Button1);
  EXPECT_EQ(set, (InputStateSet{InputState::Up, InputState::Button32}));
  // Up is already in the set, so adding it again must leave its bit on.
  set.add(InputState::Up);
  EXPECT_EQ(set.bytes(), (Bytes{0x01, 0, 0, 0, 0x08}));
}

// The two sets share just Button1, which must appear once in the union and in neither difference.
TEST(InputStateSet, UnionAndDifference) {
  const InputStateSet left{InputState::Up, InputState::Button1, InputState::Button9};
  const InputStateSet right{InputState::Button1, InputState::Button2, InputState::Button32};
  EXPECT_EQ(left | right, (InputStateSet{InputState::Up, InputState::Button1, InputState::Button2,
                                         InputState::Button9, InputState::Button32}));
  EXPECT_EQ(left - right, (InputStateSet{InputState::Up, InputState::Button9}));
  // Difference depends on the order: it keeps what the first set has and the second lacks.
  EXPECT_EQ(right - left, (InputStateSet{InputState::Button2, InputState::Button32}));
  EXPECT_EQ(left - left, InputStateSet{});
  EXPECT_NE(left, right);
}

}  // namespace
}  // namespace zarvel
