// Makes the sound output that plays through SDL's audio device (no SDL types in this header).
#pragma once

#include <memory>

#include "platform/audio_output.h"

namespace zarvel {

// The system's default output in its own mixing format: the default device's preferred format
// where the driver tells it, else 48,000 Hz stereo in 32-bit floating point, with SDL's own
// SDL_AUDIO_FREQUENCY, SDL_AUDIO_FORMAT and SDL_AUDIO_CHANNELS taking precedence where set.
// The device may change any of it; the mixer follows what the device gives. A format outside
// 8,000 to 384,000 Hz and 1 to 8 channels, asked for or given, means no output, as does a
// negative or overlong SDL_DISKAUDIODELAY for the disk driver: either would hang SDL's audio
// thread, and so the program's end, which waits for it.
std::unique_ptr<AudioOutput> make_sdl_audio_output();

// The same, asking the device for `requested` first (tests use it to capture a known format).
std::unique_ptr<AudioOutput> make_sdl_audio_output(const AudioFormat& requested);

}  // namespace zarvel
