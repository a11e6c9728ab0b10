// The reader of a stored sound (a sound list item's `Wave.WAVE`): a RIFF "WAVE" file whose
// chunks are walked by their own sizes. The RIFF size field of the stored records is 10 larger
// than the bytes that follow it, so it is never used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarvel {

// The first 16 bytes of a "fmt " chunk.
struct WaveFormat {
  std::uint16_t format_tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_second = 0;
  std::uint32_t bytes_per_second = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
  friend constexpr bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

inline constexpr std::uint16_t kWaveFormatPcm = 1;

struct Wave {
  WaveFormat format;
  // The data chunk's bytes as stored: unsigned 8-bit samples, or 16-bit little-endian signed
  // samples, channels interleaved.
  std::vector<std::uint8_t> samples;
};

// Checks "RIFF" and "WAVE", then walks the chunks: unknown ones are skipped (with the pad byte
// after an odd size), the walk stops at the end of the record or at a chunk identifier of four
// zero bytes, and it ends with the first "data" chunk. Requires a "fmt " chunk of at least 16
// bytes before the data, describing PCM (format 1) with 8 or 16 bits per sample and a
// consistent block size and byte rate, and a data chunk that lies wholly inside the record and
// holds whole sample frames. Raises EReadError otherwise.
Wave read_wave_record(std::span<const std::byte> record);

}  // namespace zarvel
