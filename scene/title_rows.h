// The title's one-to-one rows: a row of title pixels copied or blended onto a row of the surface,
// colour-key pixels (black) leaving the surface alone. Each has a plain per-pixel version, the
// reference, and the one the draw uses, which takes 16 bytes at a time where the machine has
// SSE2 (every x86-64 does) and is that same plain loop elsewhere (the browser build). Exact: the
// vector rows give the reference's bytes in every format (tests/scene/test_title_rows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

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
    mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(title, zero), _mm_unpacklo_epi8(beneath, zero)),
                             half(_mm_unpackhi_epi8(title, zero), _mm_unpackhi_epi8(beneath, zero)));
  } else {
    constexpr PixelFormatTraits kTraits = traits(kFormat);
    mixed = _mm_or_si128(
        _mm_or_si128(blend_field<kTraits.red>(title, beneath, w.title, w.red_green),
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
  for (std::ptrdiff_t at = 0; at < last; at += 16) store(to + at, step(load(from + at), load(to + at)));
  store(to + last, step(last_title, last_beneath));
}

}  // namespace title_rows_sse2
#endif

// Whether the rows of this format go 16 bytes at a time here.
template <PixelFormat kFormat>
constexpr bool title_rows_vectorised() {
#if defined(ZARVEL_TITLE_ROWS_SSE2)
  return traits(kFormat).bytes_per_pixel != 3;
#else
  return false;
#endif
}

template <PixelFormat kFormat>
inline void blend_row(const std::byte* from, std::byte* to, int count, const BlendWeights& weights) {
#if defined(ZARVEL_TITLE_ROWS_SSE2)
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  if constexpr (title_rows_vectorised<kFormat>() && !traits(kFormat).indexed) {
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
inline void copy_row(const std::byte* from, std::byte* to, int count) {
#if defined(ZARVEL_TITLE_ROWS_SSE2)
  constexpr int kBytes = traits(kFormat).bytes_per_pixel;
  if constexpr (title_rows_vectorised<kFormat>()) {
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

}  // namespace zarvel
