// CosTable: cos(2 pi i / 256) for i = 0 .. 255, as the original computed it, read as a cosine
// by the title's fade and as a sine by its ripple.
#pragma once

#include <array>
#include <cstdint>

namespace zarvel {

// Each entry is computed in extended precision and rounded once to double, so that entry 192
// is a tiny positive number rather than the double-precision -1.8e-16.
extern const std::array<double, 256> CosTable;

// sin(2 pi k / 256): the cosine entry a quarter turn on.
inline double sine_of(int k) { return CosTable[static_cast<std::size_t>((k + 192) & 0xFF)]; }

// The title's weight for a phase: CosTable[phase] * 110 + 127 in extended precision, truncated
// toward zero; 237 at phase 0, 127 at 64 and 192, 17 at 128.
int title_alpha(std::uint8_t phase);

}  // namespace zarvel
