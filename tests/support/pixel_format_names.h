// Readable names of pixel formats in test output: gtest prints a format by its enumerator, and
// parameterised tests over formats are named by it ("Formats/EveryFormat.Fill/Rgb565").
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "pixels/pixel_format.h"

namespace zarvel {

inline std::string pixel_format_name(PixelFormat format) {
  switch (format) {
    case PixelFormat::Indexed8:
      return "Indexed8";
    case PixelFormat::Rgb555:
      return "Rgb555";
    case PixelFormat::Rgb565:
      return "Rgb565";
    case PixelFormat::Rgb888:
      return "Rgb888";
    case PixelFormat::Xrgb8888:
      return "Xrgb8888";
  }
  return "PixelFormat" + std::to_string(static_cast<int>(format));
}

inline void PrintTo(PixelFormat format, std::ostream* out) { *out << pixel_format_name(format); }

// The name generator of INSTANTIATE_TEST_SUITE_P for suites whose parameter is a format.
inline std::string format_test_name(const ::testing::TestParamInfo<PixelFormat>& info) {
  return pixel_format_name(info.param);
}

}  // namespace zarvel
