// The title's one-to-one rows: a row of title pixels copied or blended onto a row of the surface,
// colour-key pixels (black) leaving the surface alone. Each has a plain per-pixel version, the
// reference, and the one the draw uses, which takes 16 bytes at a time where the machine has
// SSE2 (every x86-64 does, and the browser build has it on WebAssembly's vectors) and is that
// same plain loop elsewhere. Exact: the vector rows give the reference's bytes in every format
// (tests/scene/test_title_rows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/pixel_format.h"
#include "pixels/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define ZARVEL_TITLE_ROWS_SSE2 1
#endif

namespace zarvel {

// The blend's weights, fixed for a call: the title's, and the surface pixel's, which is one
// lower for red and green than for blue.
struct BlendWeights {
  std::uint32_t title;
  std::uint32_t red_green_beneath;
  std::uint32_t blue_beneath;
};

// For a title weight `alpha` from 1 to 254.
constexpr BlendWeights blend_weights(int alpha) {
  return {static_cast<std::uint32_t>(alpha), static_cast<std::uint32_t>(255 - alpha),
          static_cast<std::uint32_t>(256 - alpha)};
}

template <PixelFormat kFormat>
constexpr std::uint32_t blend_pixel(std::uint32_t title, std::uint32_t beneath,
                                    const BlendWeights& weights) {
  constexpr ColorField kRed = traits(kFormat).red;
  constexpr ColorField kGreen = traits(kFormat).green;
  constexpr ColorField kBlue = traits(kFormat).blue;
  // Every sum is non-negative, so the shift is the division by 256.
  const std::uint32_t red = (channel8(title, kRed) * weights.title +
                             channel8(beneath, kRed) * weights.red_green_beneath) >>
                            8;
  const std::uint32_t green = (channel8(title, kGreen) * weights.title +
                               channel8(beneath, kGreen) * weights.red_green_beneath) >>
                              8;
  const std::uint32_t blue =
      (channel8(title, kBlue) * weights.title + channel8(beneath, kBlue) * weights.blue_beneath) >>
      8;
  // Only the three fields are written: every other bit of the result is 0.
  return from_channel8(red, kRed) | from_channel8(green, kGreen) | from_channel8(blue, kBlue);
}

// The references, a pixel at a time.
template <PixelFormat kFormat>
void blend_row_reference(const std::byte* from, std::byte* to, int count,
                         const BlendWeights& weights) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  for (int n = 0; n < count; ++n, from += kBytes, to += kBytes) {
    const std::uint32_t title = load_pixel<kBytes>(from);
    if (is_color_key(kFormat, title)) continue;
    store_pixel<kBytes>(to, blend_pixel<kFormat>(title, load_pixel<kBytes>(to), weights));
  }
}

template <PixelFormat kFormat>
void copy_row_reference(const std::byte* from, std::byte* to, int count) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  for (int n = 0; n < count; ++n, from += kBytes, to += kBytes) {
    // Letters switch between key and colour every few pixels, too often for the branch
    // predictor: the pixel is chosen by a select and written back either way.
    const std::uint32_t title = load_pixel<kBytes>(from);
    const std::uint32_t beneath = load_pixel<kBytes>(to);
    store_pixel<kBytes>(to, is_color_key(kFormat, title) ? beneath : title);
  }
}

#if defined(ZARVEL_TITLE_ROWS_SSE2)
namespace title_rows_sse2 {

// Pixel by pixel, `beneath` where the title shows the colour key, else `drawn`: written with the
// compiler's own vector compare and select, which is a compare and one blend instruction where
// the machine has one, and and, and-not and or where it does not.
using Lanes8 = std::uint8_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(16)));
using Lanes32 = std::uint32_t __attribute__((vector_size(16)));

template <typename Lanes>
inline __m128i keep_where_zero(Lanes key, __m128i beneath, __m128i drawn) {
  return reinterpret_cast<__m128i>(key == 0 ? reinterpret_cast<Lanes>(beneath)
                                            : reinterpret_cast<Lanes>(drawn));
}

template <PixelFormat kFormat>
inline __m128i keep_key(__m128i title, __m128i beneath, __m128i drawn) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  if constexpr (kBytes == 1) {
    return keep_where_zero(reinterpret_cast<Lanes8>(title), beneath, drawn);
  } else if constexpr (kBytes == 2) {
    return keep_where_zero(reinterpret_cast<Lanes16>(title), beneath, drawn);
  } else {
    return keep_where_zero(reinterpret_cast<Lanes32>(title) & 0x00FFFFFFu, beneath, drawn);
  }
}

// The weights as lanes: for 16-bit pixels each the same in every lane, for 32-bit ones one per
// byte of two pixels widened to 16 bits (blue, green, red, and 0 for the unused byte, which
// the blend leaves 0).
struct Lanes {
  __m128i title, red_green, blue;
};

template <PixelFormat kFormat>
inline Lanes lanes_of(const BlendWeights& w) {
  const auto t = static_cast<short>(w.title);
  const auto rg = static_cast<short>(w.red_green_beneath);
  const auto b = static_cast<short>(w.blue_beneath);
  if constexpr (traits(kFormat).bytes_per_pixel == 4) {
    return {_mm_set_epi16(0, t, t, t, 0, t, t, t), _mm_set_epi16(0, rg, rg, b, 0, rg, rg, b),
            _mm_setzero_si128()};
  } else {
    return {_mm_set1_epi16(t), _mm_set1_epi16(rg), _mm_set1_epi16(b)};
  }
}

// One field of eight 16-bit pixels. With f the field's value (at most 8 bits) and 8 - bits the
// widening to 8 bits, the reference's result is the top `bits` bits of
// (f_title 2^(8-bits) w + f_beneath 2^(8-bits) w') / 256, which is (f_title w + f_beneath w') /
// 256 put back at the field's place: the widening cancels out.
template <ColorField kField>
inline __m128i blend_field(__m128i title, __m128i beneath, __m128i weight, __m128i weight_beneath) {
  const auto value = [](__m128i pixels) {
    const __m128i shifted = kField.shift == 0 ? pixels : _mm_srli_epi16(pixels, kField.shift);
    if constexpr (kField.shift + kField.bits == 16) return shifted;
    return _mm_and_si128(shifted, _mm_set1_epi16(static_cast<short>((1 << kField.bits) - 1)));
  };
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(value(title), weight),
                                    _mm_mullo_epi16(value(beneath), weight_beneath));
  const __m128i mixed = _mm_srli_epi16(sum, 8);
  return kField.shift == 0 ? mixed : _mm_slli_epi16(mixed, kField.shift);
}

template <PixelFormat kFormat>
inline __m128i blend16(__m128i title, __m128i beneath, const Lanes& w) {
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  __m128i mixed;
  if constexpr (kBytes == 4) {
    const __m128i zero = _mm_setzero_si128();
    const auto half = [&](__m128i t, __m128i b) {
      return _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(t, w.title), _mm_mullo_epi16(b, w.red_green)), 8);
    };
    mixed =
        _mm_packus_epi16(half(_mm_unpacklo_epi8(title, zero), _mm_unpacklo_epi8(beneath, zero)),
                         half(_mm_unpackhi_epi8(title, zero), _mm_unpackhi_epi8(beneath, zero)));
  } else {
    constexpr PixelFormatTraits kTraits = traits(kFormat);
    mixed =
        _mm_or_si128(_mm_or_si128(blend_field<kTraits.red>(title, beneath, w.title, w.red_green),
                                  blend_field<kTraits.green>(title, beneath, w.title, w.red_green)),
                     blend_field<kTraits.blue>(title, beneath, w.title, w.blue));
  }
  return keep_key<kFormat>(title, beneath, mixed);
}

inline __m128i load(const std::byte* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(std::byte* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Runs `step(title, beneath)` over the row 16 bytes at a time. The last 16 bytes are done once
// more, overlapping, from the surface's bytes as they were before the row: the overlap gets
// the same pixels again, and no pixel is left to a loop of its own. For rows of 16 bytes or more.
template <int kBytes, typename Step>
inline void each_16_bytes(const std::byte* from, std::byte* to, int count, Step step) {
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(count) * kBytes - 16;
  const __m128i last_title = load(from + last);
  const __m128i last_beneath = load(to + last);
#pragma GCC unroll 2
  for (std::ptrdiff_t at = 0; at < last; at += 16)
    store(to + at, step(load(from + at), load(to + at)));
  store(to + last, step(last_title, last_beneath));
}

// 24-bit rows go five pixels to a vector: 15 of its 16 bytes, so that each vector the loop takes
// starts at a pixel and its bytes always meet the same weights. The 16th byte, the next pixel's
// first, is written back as it was read, and read again by the next step.
//
// The bytes of the pixels of a vector that are not the colour key, nonzero, and 0 elsewhere:
// in the key's pixels and in every byte outside the five whole pixels that begin at byte
// kFirst (0, or 1 for a row's last vector, which ends with the row).
template <int kFirst>
[[gnu::always_inline]] inline __m128i drawn_bytes24(__m128i title) {
  // Byte 3k + kFirst ORs its pixel's three bytes; the others are dropped and then filled from it.
  const __m128i any =
      _mm_or_si128(_mm_or_si128(title, _mm_srli_si128(title, 1)), _mm_srli_si128(title, 2));
  constexpr auto s = [](int i) -> char {
    return i >= kFirst && i < kFirst + 15 && (i - kFirst) % 3 == 0 ? -1 : 0;
  };
  const __m128i starts = _mm_setr_epi8(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8), s(9),
                                       s(10), s(11), s(12), s(13), s(14), s(15));
  const __m128i first = _mm_and_si128(any, starts);
  return _mm_or_si128(_mm_or_si128(first, _mm_slli_si128(first, 1)), _mm_slli_si128(first, 2));
}

// The weights of the bytes of a vector whose first whole pixel begins at byte kFirst, widened to
// 16 bits: the beneath weights of its low eight bytes and of its high eight (blue's for blue
// bytes, red and green's for the others); the title's is the same for every byte.
struct Lanes24 {
  __m128i title, low, high;
};

template <int kFirst>
[[gnu::always_inline]] inline Lanes24 lanes24_of(const BlendWeights& w) {
  constexpr auto b = [](int i) -> short { return (i - kFirst + 3) % 3 == 0 ? -1 : 0; };
  const auto blue = [&](int half) {
    const int i = 8 * half;
    return _mm_setr_epi16(b(i), b(i + 1), b(i + 2), b(i + 3), b(i + 4), b(i + 5), b(i + 6),
                          b(i + 7));
  };
  const __m128i red_green = _mm_set1_epi16(static_cast<short>(w.red_green_beneath));
  const __m128i blue_weight = _mm_set1_epi16(static_cast<short>(w.blue_beneath));
  const auto pick = [&](__m128i is_blue) {
    return _mm_or_si128(_mm_and_si128(is_blue, blue_weight), _mm_andnot_si128(is_blue, red_green));
  };
  return {_mm_set1_epi16(static_cast<short>(w.title)), pick(blue(0)), pick(blue(1))};
}

template <int kFirst>
[[gnu::always_inline]] inline __m128i blend24(__m128i title, __m128i beneath, const Lanes24& w) {
  const __m128i zero = _mm_setzero_si128();
  const auto half = [&](__m128i t, __m128i b, __m128i weight) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, w.title), _mm_mullo_epi16(b, weight)),
                          8);
  };
  const __m128i mixed = _mm_packus_epi16(
      half(_mm_unpacklo_epi8(title, zero), _mm_unpacklo_epi8(beneath, zero), w.low),
      half(_mm_unpackhi_epi8(title, zero), _mm_unpackhi_epi8(beneath, zero), w.high));
  return keep_where_zero(reinterpret_cast<Lanes8>(drawn_bytes24<kFirst>(title)), beneath, mixed);
}

template <int kFirst>
[[gnu::always_inline]] inline __m128i copy24(__m128i title, __m128i beneath) {
  return keep_where_zero(reinterpret_cast<Lanes8>(drawn_bytes24<kFirst>(title)), beneath, title);
}

// Runs `step.template operator()<0>(title, beneath)` over the row's pixels five at a time while
// the 16 bytes read stay in the row, and `<1>` over its last 16 bytes, which always hold pixels
// still to do: from the title's and the surface's bytes as they were before the row, so that the
// pixels it does again come out the same, and with its first byte, the end of a pixel already
// done, kept as it is now. For rows of six pixels or more.
template <typename Step>
[[gnu::always_inline]] inline void each_5_pixels(const std::byte* from, std::byte* to, int count,
                                                 Step step) {
  const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(count) * 3;
  const __m128i last_title = load(from + end - 16);
  const __m128i last_beneath = load(to + end - 16);
#pragma GCC unroll 2
  for (std::ptrdiff_t at = 0; at + 16 <= end; at += 15) {
    store(to + at, step.template operator()<0>(load(from + at), load(to + at)));
  }
  const __m128i first_byte = _mm_cvtsi32_si128(0xFF);
  const __m128i beneath = _mm_or_si128(_mm_and_si128(first_byte, load(to + end - 16)),
                                       _mm_andnot_si128(first_byte, last_beneath));
  store(to + end - 16, step.template operator()<1>(last_title, beneath));
}

}  // namespace title_rows_sse2
#endif

// The 24-bit rows with SSSE3 (scene/title_rows24.cpp), where GCC builds for x86: made for that
// machine and for AVX's, and picked when the program starts by what the processor has.
#if defined(ZARVEL_TITLE_ROWS_SSE2) && defined(__GNUC__) && !defined(__clang__) && \
    (defined(__x86_64__) || defined(__i386__))
#define ZARVEL_TITLE_ROWS24_SSSE3 1
namespace title_rows24 {

// A 24-bit blend row and copy row, for rows of six pixels or more, as blend_row_reference and
// copy_row_reference make them.
struct Rows {
  void (*blend)(const std::byte* from, std::byte* to, int count, const BlendWeights& weights);
  void (*copy)(const std::byte* from, std::byte* to, int count);
  const char* name;
};

// The fastest this processor runs; none where it lacks SSSE3 (the SSE2 rows are used then).
extern const Rows* const best;

// Every one this processor can run, for the tests.
std::vector<const Rows*> runnable();

}  // namespace title_rows24
#endif

// The rows every x86-64 runs: 16 bytes at a time with SSE2 (a 24-bit row's five pixels at a
// time), and the plain loop where the machine has no SSE2.
template <PixelFormat kFormat>
[[gnu::always_inline]] inline void blend_row_baseline(const std::byte* from, std::byte* to,
                                                      int count, const BlendWeights& weights) {
#if defined(ZARVEL_TITLE_ROWS_SSE2)
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  if constexpr (kBytes == 3) {
    if (count >= 6) {
      const title_rows_sse2::Lanes24 lanes = title_rows_sse2::lanes24_of<0>(weights);
      title_rows_sse2::each_5_pixels(from, to, count, [&]<int kFirst>(__m128i t, __m128i b) {
        if constexpr (kFirst == 0) return title_rows_sse2::blend24<0>(t, b, lanes);
        return title_rows_sse2::blend24<kFirst>(t, b, title_rows_sse2::lanes24_of<kFirst>(weights));
      });
      return;
    }
  } else if constexpr (!traits(kFormat).indexed) {
    if (count * kBytes >= 16) {
      const title_rows_sse2::Lanes lanes = title_rows_sse2::lanes_of<kFormat>(weights);
      title_rows_sse2::each_16_bytes<kBytes>(from, to, count, [&lanes](__m128i t, __m128i b) {
        return title_rows_sse2::blend16<kFormat>(t, b, lanes);
      });
      return;
    }
  }
#endif
  blend_row_reference<kFormat>(from, to, count, weights);
}

template <PixelFormat kFormat>
[[gnu::always_inline]] inline void copy_row_baseline(const std::byte* from, std::byte* to,
                                                     int count) {
#if defined(ZARVEL_TITLE_ROWS_SSE2)
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  if constexpr (kBytes == 3) {
    if (count >= 6) {
      title_rows_sse2::each_5_pixels(from, to, count, []<int kFirst>(__m128i t, __m128i b) {
        return title_rows_sse2::copy24<kFirst>(t, b);
      });
      return;
    }
  } else {
    if (count * kBytes >= 16) {
      title_rows_sse2::each_16_bytes<kBytes>(from, to, count, [](__m128i t, __m128i b) {
        return title_rows_sse2::keep_key<kFormat>(t, b, t);
      });
      return;
    }
  }
#endif
  copy_row_reference<kFormat>(from, to, count);
}

// The rows the draw uses: the baseline's, or for 24-bit rows the SSSE3 ones where the
// processor has SSSE3.
template <PixelFormat kFormat>
[[gnu::always_inline]] inline void blend_row(const std::byte* from, std::byte* to, int count,
                                             const BlendWeights& weights) {
#if defined(ZARVEL_TITLE_ROWS24_SSSE3)
  if constexpr (traits(kFormat).bytes_per_pixel == 3) {
    if (title_rows24::best != nullptr && count >= 6) {
      title_rows24::best->blend(from, to, count, weights);
      return;
    }
  }
#endif
  blend_row_baseline<kFormat>(from, to, count, weights);
}

template <PixelFormat kFormat>
[[gnu::always_inline]] inline void copy_row(const std::byte* from, std::byte* to, int count) {
#if defined(ZARVEL_TITLE_ROWS24_SSSE3)
  if constexpr (traits(kFormat).bytes_per_pixel == 3) {
    if (title_rows24::best != nullptr && count >= 6) {
      title_rows24::best->copy(from, to, count);
      return;
    }
  }
#endif
  copy_row_baseline<kFormat>(from, to, count);
}

}  // namespace zarvel
