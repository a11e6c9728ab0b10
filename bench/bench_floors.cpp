// The floors the drawing is measured against, in the same process: memset of the bytes of a
// 3840 x 2160 back surface in each pixel format (memset/BITS), and memcpy of the 32-bit words
// the present hands on at that size (memcpy/32): the memory's own speed for those bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_sizes.h"

namespace zarvel {
namespace {

void run_memset(benchmark::State& state, std::size_t bytes) {
  std::vector<unsigned char> target(bytes, 1);
  int value = 0;
  for (auto _ : state) {
    std::memset(target.data(), value++ & 0xFF, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void run_memcpy(benchmark::State& state, std::size_t bytes) {
  std::vector<unsigned char> source(bytes, 1);
  std::vector<unsigned char> target(bytes, 2);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

const bool kRegistered = [] {
  for (const PixelFormat format : kAllPixelFormats) {
    const std::size_t bytes = surface_bytes(kLargestBenchSize, format);
    benchmark::RegisterBenchmark(("memset/" + bits_name(format)).c_str(), run_memset, bytes)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("memcpy/32", run_memcpy,
                               surface_bytes(kLargestBenchSize, PixelFormat::Xrgb8888))
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace zarvel
