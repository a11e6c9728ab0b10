// What the present does to the back surface's bytes before they go to the screen, at
// 3840 x 2160 (conversion/BITS): each format converted to the 32-bit words of the texture or
// the window's framebuffer. 32-bit surfaces are not converted at all: the present hands their
// bytes to the texture, or copies them into a framebuffer of 32-bit words, as they are.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_sizes.h"

namespace zarvel {
namespace {

void run_conversion(benchmark::State& state, PixelFormat format) {
  Surface back(kLargestBenchSize.width, kLargestBenchSize.height, format);
  for (int y = 0; y < back.height(); ++y) {
    for (int x = 0; x < back.width(); ++x) {
      back.set_pixel(x, y, static_cast<std::uint32_t>(x * 7 + y * 13));
    }
  }
  const int pitch = back.width() * 4;
  std::vector<std::byte> target(static_cast<std::size_t>(pitch) * back.height(), std::byte{1});
  for (auto _ : state) {
    convert_to_xrgb8888(back, target.data(), pitch);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(target.size()));
}

const bool kRegistered = [] {
  for (const PixelFormat format : kAllPixelFormats) {
    if (format == PixelFormat::Xrgb8888) continue;
    benchmark::RegisterBenchmark(("conversion/" + bits_name(format)).c_str(), run_conversion,
                                 format)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace zarvel
