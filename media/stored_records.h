// The embedding step's conversions: ordinary media files (BMP, ICO, WAV) into the byte strings
// that the main window's stored definition carries for its pictures and sounds.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zarvel {

// "\x04TDIB" followed by the bitmap file minus its 14-byte file header. The file must be a
// bitmap that the picture reader accepts, with its pixels right after its colour table.
std::vector<std::byte> picture_record_from_bmp_file(std::span<const std::byte> file);

// "\x05TIcon" followed by the whole icon file, which the picture reader must accept.
std::vector<std::byte> picture_record_from_ico_file(std::span<const std::byte> file);

// "RIFF", a size field 10 larger than the bytes that follow it, "WAVE", a 16-byte "fmt " chunk,
// the "data" chunk, and one final zero byte (the data chunk's pad byte when its size is odd).
// The file must be an ordinary WAV file: its RIFF size matching its length, PCM samples.
std::vector<std::byte> wave_record_from_wav_file(std::span<const std::byte> file);

}  // namespace zarvel
