// The clear of a 3840 x 2160 back surface, in every pixel format (clear/BITS): the first thing
// every frame step does, and nearly all of its cost at that size.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_sizes.h"

namespace zarvel {
namespace {

void run_clear(benchmark::State& state, PixelFormat format) {
  Surface surface(kLargestBenchSize.width, kLargestBenchSize.height, format);
  std::uint32_t raw = 0x123456;
  for (auto _ : state) {
    surface.fill(raw++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(surface.bytes().size()));
}

const bool kRegistered = [] {
  for (const PixelFormat format : kAllPixelFormats) {
    benchmark::RegisterBenchmark(("clear/" + bits_name(format)).c_str(), run_clear, format)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace zarvel
