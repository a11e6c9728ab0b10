// The stored key table: its 432-byte form, its rows, and which codes can ever match a key.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "input/dx_input.h"
#include "input_test_support.h"

namespace zarvel {
namespace {

using test_support::stored_assigns_bytes;

// Checks how parse_key_assigns turns 432 bytes into 36 rows of three 32-bit codes. The stored
// bytes must give the default table, hand-placed bytes pin byte and row order, and a parameterized
// suite expects EReadError for other lengths.
TEST(KeyAssigns, StoredTableIsTheDefaultTable) {
  const std::vector<std::byte> bytes = stored_assigns_bytes();
  // Fatal, so a wrong length stops the test before the parse can throw.
  ASSERT_EQ(bytes.size(), 432u);
  EXPECT_EQ(parse_key_assigns(bytes, "Keyboard.Assigns"), default_key_assigns());
}

TEST(KeyAssigns, CodesAreLittleEndianThirtyTwoBitsInRowOrder) {
  std::vector<std::byte> bytes(432, std::byte{0});
  // Row 0, place 0: 0x00000120; row 35, place 2 (the last 4 bytes): 0x12345678.
  bytes[0] = std::byte{0x20};
  // 0x20 + 0x01 * 256 = 0x120; read big-endian, these four bytes would give 0x20010000.
  bytes[1] = std::byte{0x01};
  // Row 35, place 2 starts at (35 * 3 + 2) * 4 = 428.
  bytes[428] = std::byte{0x78};
  bytes[429] = std::byte{0x56};
  bytes[430] = std::byte{0x34};
  bytes[431] = std::byte{0x12};
  // Row 1, place 1 starts at (1 * 3 + 1) * 4 = 16.
  bytes[16] = std::byte{0x5A};
  const KeyAssigns assigns = parse_key_assigns(bytes, "Keyboard.Assigns");
  EXPECT_EQ(assigns[0][0], 0x120u);
  EXPECT_EQ(assigns[35][2], 0x12345678u);
  EXPECT_EQ(assigns[1][1], 0x5Au);
  // Bytes 12 to 15 stay zero, so a code landing one place early shows here.
  EXPECT_EQ(assigns[1][0], 0u);
}

class KeyAssignsWrongSize : public testing::TestWithParam<std::size_t> {};

TEST_P(KeyAssignsWrongSize, IsAReadErrorNamingTheProperty) {
  const std::vector<std::byte> bytes(GetParam(), std::byte{0});
  try {
    parse_key_assigns(bytes, "Keyboard.Assigns");
    FAIL() << "no error for " << GetParam() << " bytes";
  } catch (const EReadError& error) {
    EXPECT_NE(std::string(error.what()).find("Keyboard.Assigns"), std::string::npos)
        << error.what();
    EXPECT_EQ(error.class_name(), "EReadError");
  }
}

// 431 and 433 miss by one byte; 4 and 864 hold whole codes, so divisibility by four is not enough.
INSTANTIATE_TEST_SUITE_P(Sizes, KeyAssignsWrongSize, testing::Values(0u, 4u, 431u, 433u, 864u),
                         [](const testing::TestParamInfo<std::size_t>& size_case) {
                           return "Bytes" + std::to_string(size_case.param);
                         });

}  // namespace
}  // namespace zarvel
