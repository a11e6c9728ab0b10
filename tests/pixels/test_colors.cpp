// Colours by name, checked against the names and values as the stored definition means them.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "pixels/colors.h"

namespace zarvel {
namespace {

// Looks up colours with named_color and compares each result with a table of expected values, then
// tries names that must give an empty result. The has_value assertion comes before the
// dereference, because reading an empty optional is undefined.
TEST(NamedColor, TheSixteenAndTheButtonFace) {
  const struct {
    std::string_view name;
    Rgb color;
  } expected[] = {
      {"clBlack", {0, 0, 0}},       {"clMaroon", {128, 0, 0}},      {"clGreen", {0, 128, 0}},
      {"clOlive", {128, 128, 0}},   {"clNavy", {0, 0, 128}},        {"clPurple", {128, 0, 128}},
      {"clTeal", {0, 128, 128}},    {"clGray", {128, 128, 128}},    {"clSilver", {192, 192, 192}},
      {"clRed", {255, 0, 0}},       {"clLime", {0, 255, 0}},        {"clYellow", {255, 255, 0}},
      {"clBlue", {0, 0, 255}},      {"clFuchsia", {255, 0, 255}},   {"clAqua", {0, 255, 255}},
      {"clWhite", {255, 255, 255}}, {"clBtnFace", {240, 240, 240}},
  };
  for (const auto& [name, color] : expected) {
    const std::optional<Rgb> found = named_color(name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, color) << name;
  }
}

TEST(NamedColor, AnyOtherNameIsNone) {
  // Some are near misses: "Black" lacks the prefix and "clBlackish" begins with a known name, so a
  // match on part of a name would be caught.
  for (const std::string_view name : {"", "clNone", "Black", "clBlackish", "clWindowText"}) {
    EXPECT_FALSE(named_color(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace zarvel
