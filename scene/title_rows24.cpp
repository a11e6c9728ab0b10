// The title's 24-bit rows with SSSE3's byte shuffle and multiply-add, for machines that have
// them (nearly every x86-64 made since 2008; the baseline, SSE2, does not), chosen when the
// program starts: once in SSE's encoding and once in AVX's for machines with AVX, which needs
// no copies of the registers that SSE's instructions overwrite (34 instructions for five pixels
// in SSE's, 24 in AVX's; SSE2's rows take 40).
//
// Only the functions defined below the target pragmas use those instructions; every header is
// read above them, so that no inline function shared with the rest of the program is made for
// a machine that may not have them.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "scene/title_rows.h"

#if defined(ZARVEL_TITLE_ROWS24_SSSE3)
#include <tmmintrin.h>

namespace zarvel::title_rows24 {
namespace {

#pragma GCC push_options
#pragma GCC target("ssse3")

// What one step needs for a vector whose first whole pixel begins at byte kFirst (0, or 1 for
// a row's last vector): for the key, three shuffles that bring each byte of a whole pixel the
// pixel's three bytes (every other byte 0); for the blend, the weights of title and surface
// byte by byte, interleaved as the multiply-add takes them, and what brings its signed sums back.
//
// With t and b the title's and the surface's bytes and w, w' their weights (w + w' is 255 or
// 256), the multiply-add of (t - 128, b - 128) gives w t + w' b - 128 (w + w'), which 16 signed
// bits always hold; adding 128 (w + w') back gives the reference's sum exactly.
struct Step24 {
  __m128i same, next, after;
  __m128i weights_low, weights_high, back_low, back_high;
};

// The shuffles for a vector whose first whole pixel begins at byte kFirst. The pixel that byte
// i belongs to starts at s; bytes outside the five whole pixels get 0x80, which the shuffle
// turns into 0.
template <int kFirst>
[[gnu::always_inline]] inline __m128i shuffle24(int move) {
  const auto pick = [move](int i) -> char {
    if (i < kFirst || i >= kFirst + 15) return static_cast<char>(0x80);
    const int s = kFirst + (i - kFirst) / 3 * 3;
    return static_cast<char>(s + (i - s + move) % 3);
  };
  return _mm_setr_epi8(pick(0), pick(1), pick(2), pick(3), pick(4), pick(5), pick(6), pick(7),
                       pick(8), pick(9), pick(10), pick(11), pick(12), pick(13), pick(14),
                       pick(15));
}

// The steps of a row: its vectors from the first byte on, and its last vector, which begins one
// byte into a pixel. The last one's weights are the others' moved by a byte: its low eight
// bytes take the weights of their high eight, its high eight those of bytes 1 to 8.
struct Steps24 {
  Step24 first, last;
};

[[gnu::always_inline]] inline Steps24 steps24_of(const BlendWeights& w) {
  // Blue's bytes are 0, 3, 6, ... of the first vectors: in the 16-bit lanes of their low half,
  // lanes 0, 3 and 6, of their high half 1 and 4 (and 7, the byte that is always kept).
  const __m128i blue_low = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
  const __m128i blue_high = _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
  const auto lanes = [&](std::uint32_t red_green, std::uint32_t blue) {
    const __m128i base = _mm_set1_epi16(static_cast<short>(red_green));
    const __m128i more = _mm_set1_epi16(static_cast<short>(blue - red_green));
    return std::pair{_mm_add_epi16(base, _mm_and_si128(blue_low, more)),
                     _mm_add_epi16(base, _mm_and_si128(blue_high, more))};
  };
  const auto [weights_low, weights_high] =
      lanes(w.title | w.red_green_beneath << 8, w.title | w.blue_beneath << 8);
  const auto [back_low, back_high] =
      lanes(128 * (w.title + w.red_green_beneath), 128 * (w.title + w.blue_beneath));
  return {{shuffle24<0>(0), shuffle24<0>(1), shuffle24<0>(2), weights_low, weights_high, back_low,
           back_high},
          {shuffle24<1>(0), shuffle24<1>(1), shuffle24<1>(2), weights_high,
           _mm_alignr_epi8(weights_high, weights_low, 2), back_high,
           _mm_alignr_epi8(back_high, back_low, 2)}};
}

// Nonzero in the bytes of the whole pixels that are not the colour key, 0 elsewhere.
[[gnu::always_inline]] inline __m128i drawn_bytes(__m128i title, const Step24& s) {
  return _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(title, s.same), _mm_shuffle_epi8(title, s.next)),
      _mm_shuffle_epi8(title, s.after));
}

struct BlendStep {
  [[gnu::always_inline]] __m128i operator()(__m128i title, __m128i beneath, const Step24& s) const {
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i t = _mm_xor_si128(title, sign);
    const __m128i b = _mm_xor_si128(beneath, sign);
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_maddubs_epi16(s.weights_low, _mm_unpacklo_epi8(t, b)), s.back_low), 8);
    const __m128i high = _mm_srli_epi16(
        _mm_add_epi16(_mm_maddubs_epi16(s.weights_high, _mm_unpackhi_epi8(t, b)), s.back_high), 8);
    return title_rows_sse2::keep_where_zero(
        reinterpret_cast<title_rows_sse2::Lanes8>(drawn_bytes(title, s)), beneath,
        _mm_packus_epi16(low, high));
  }
};

struct CopyStep {
  [[gnu::always_inline]] __m128i operator()(__m128i title, __m128i beneath, const Step24& s) const {
    return title_rows_sse2::keep_where_zero(
        reinterpret_cast<title_rows_sse2::Lanes8>(drawn_bytes(title, s)), beneath, title);
  }
};

// The row five pixels at a time, as title_rows_sse2::each_5_pixels goes.
template <typename Step>
[[gnu::always_inline]] inline void each_5_pixels(const std::byte* from, std::byte* to, int count,
                                                 const BlendWeights& weights, Step step) {
  const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(count) * 3;
  const __m128i last_title = title_rows_sse2::load(from + end - 16);
  const __m128i last_beneath = title_rows_sse2::load(to + end - 16);
  const Steps24 steps = steps24_of(weights);
#pragma GCC unroll 2
  for (std::ptrdiff_t at = 0; at + 16 <= end; at += 15) {
    title_rows_sse2::store(to + at, step(title_rows_sse2::load(from + at),
                                         title_rows_sse2::load(to + at), steps.first));
  }
  const __m128i first_byte = _mm_cvtsi32_si128(0xFF);
  const __m128i beneath =
      _mm_or_si128(_mm_and_si128(first_byte, title_rows_sse2::load(to + end - 16)),
                   _mm_andnot_si128(first_byte, last_beneath));
  title_rows_sse2::store(to + end - 16, step(last_title, beneath, steps.last));
}

void blend_ssse3(const std::byte* from, std::byte* to, int count, const BlendWeights& weights) {
  each_5_pixels(from, to, count, weights, BlendStep{});
}
void copy_ssse3(const std::byte* from, std::byte* to, int count) {
  each_5_pixels(from, to, count, BlendWeights{}, CopyStep{});
}

#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx")

void blend_avx(const std::byte* from, std::byte* to, int count, const BlendWeights& weights) {
  each_5_pixels(from, to, count, weights, BlendStep{});
}
void copy_avx(const std::byte* from, std::byte* to, int count) {
  each_5_pixels(from, to, count, BlendWeights{}, CopyStep{});
}

#pragma GCC pop_options

constexpr Rows kAvx{&blend_avx, &copy_avx, "AVX"};
constexpr Rows kSsse3{&blend_ssse3, &copy_ssse3, "SSSE3"};

const Rows* pick_best() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx")) return &kAvx;
  if (__builtin_cpu_supports("ssse3")) return &kSsse3;
  return nullptr;
}

}  // namespace

const Rows* const best = pick_best();

std::vector<const Rows*> runnable() {
  std::vector<const Rows*> all;
  if (__builtin_cpu_supports("avx")) all.push_back(&kAvx);
  if (__builtin_cpu_supports("ssse3")) all.push_back(&kSsse3);
  return all;
}

}  // namespace zarvel::title_rows24
#endif
