// Names of parameterised tests made from how their parameter prints (its PrintTo), for the
// name generator of INSTANTIATE_TEST_SUITE_P: "key 0x4b -> Up" names a test "key_0x4b_Up",
// "-0.51" becomes "Minus0_51". Letters and digits are kept, a minus sign before a digit is
// spelled out and every other run of characters becomes one underscore, so distinct cases keep
// distinct names (gtest refuses a suite whose names repeat).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace zarvel::testing_support {

inline std::string test_name_from_text(const std::string& text) {
  const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::string name;
  bool separate = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      if (separate && !name.empty()) name += '_';
      name += c;
      separate = false;
    } else if (c == '-' && i + 1 < text.size() && is_digit(text[i + 1])) {
      if (!name.empty()) name += '_';
      name += "Minus";
      separate = false;
    } else {
      separate = true;
    }
  }
  return name.empty() ? "Empty" : name;
}

struct PrintedTestName {
  template <class Parameter>
  std::string operator()(const ::testing::TestParamInfo<Parameter>& info) const {
    return test_name_from_text(::testing::PrintToString(info.param));
  }
};

}  // namespace zarvel::testing_support
