// Colours by name: a name outside the table gives none (the table's own values are not
// restated here).
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "pixels/colors.h"

namespace zarvel {
namespace {

TEST(NamedColor, AnyOtherNameIsNone) {
  // Some are near misses: "Black" lacks the prefix and "clBlackish" begins with a known name, so a
  // match on part of a name would be caught.
  for (const std::string_view name : {"", "clNone", "Black", "clBlackish", "clWindowText"}) {
    EXPECT_FALSE(named_color(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace zarvel
