#include "base/text_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zarvel {
namespace {

// The forms the program's lines use, each as a stream would have written it.
TEST(TextOutput, WritesTextCharactersAndNumbersAsAStreamWould) {
  StringOutput out;
  out << "zarvel" << ':' << ' ' << std::string("left ") << std::string_view("over ") << 0 << ' '
      << -42 << ' ' << std::numeric_limits<std::int64_t>::min() << ' '
      << std::numeric_limits<std::uint64_t>::max() << ' ' << std::size_t{3} << ' ' << 2.5 << ' '
      << 0.1 << ' ' << 1234567.0 << ' ' << 1.0 / 3 << '\n';
  EXPECT_EQ(out.str(),
            "zarvel: left over 0 -42 -9223372036854775808 18446744073709551615 3 2.5 0.1 "
            "1.23457e+06 0.333333\n");
  out.str("");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace zarvel
