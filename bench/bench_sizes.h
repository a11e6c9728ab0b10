// The surface sizes the benchmarks draw at and the names they are reported under, so that the
// report (bench/run-bench) can pair each measurement with its floor.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "pixels/pixel_format.h"
#include "pixels/surface.h"

namespace zarvel {

struct BenchSize {
  int width;
  int height;
};

// The program's own size, then the usual screens up to 4K.
inline constexpr std::array<BenchSize, 4> kBenchSizes = {
    {{276, 90}, {1280, 720}, {1920, 1080}, {3840, 2160}}};
inline constexpr BenchSize kLargestBenchSize = kBenchSizes.back();

// "8", "15", "16", "24" or "32": a format by its bits per pixel.
inline std::string bits_name(PixelFormat format) {
  return std::to_string(traits(format).bits_per_pixel);
}

inline std::string size_name(BenchSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The bytes of a back surface of this size and format, row padding included.
inline std::size_t surface_bytes(BenchSize size, PixelFormat format) {
  return Surface(size.width, 1, format).bytes().size() * static_cast<std::size_t>(size.height);
}

}  // namespace zarvel
