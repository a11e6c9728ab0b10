// The sound output over SDL's audio device: opened in the device's own format with a buffer
// of about 10 ms, its callback pulling from the sound source. Every way the device can be
// missing ends as "no output", which the sound device absorbs; so does a format outside sane
// bounds.
#include <SDL.h>

#include <optional>
#include <span>
#include <string_view>

#include "platform/sdl/sdl_audio.h"

namespace zarvel {
namespace {

// The format every SDL driver can give when the device's own one is not known.
constexpr AudioFormat kFallbackFormat{48000, 2, SampleFormat::Float32};

// The formats the output plays into. SDL's audio thread sleeps for a buffer's duration, in
// whole milliseconds computed from the device's rate, after each buffer (the disk and dummy
// drivers) and for two more when the device closes, which waits for that thread: a rate of 0,
// a negative one or one of a few hertz makes those sleeps endless, and a rate far above any
// sound card's makes them 0, a busy loop. An output outside these bounds is no output.
constexpr int kLowestFrequency = 8000;
constexpr int kHighestFrequency = 384000;
constexpr int kMostChannels = 8;
// The longest buffer the output accepts from a driver: a second. Closing then waits at most
// about three buffers (the one playing and SDL's two of draining).
constexpr int kMostBufferSeconds = 1;
// The longest pause SDL_DISKAUDIODELAY may ask the disk driver for after each buffer.
constexpr int kMostDiskDelayMilliseconds = 1000;

bool within_bounds(int frequency, int channels) {
  return frequency >= kLowestFrequency && frequency <= kHighestFrequency && channels >= 1 &&
         channels <= kMostChannels;
}

bool within_bounds(const SDL_AudioSpec& spec) {
  return within_bounds(spec.freq, spec.channels) && spec.samples >= 1 &&
         spec.samples <= spec.freq * kMostBufferSeconds;
}

// About 10 ms of frames (so never less than 10 ms, which keeps the drivers' per-buffer sleep
// above 0), rounded up to a power of two as some drivers require: a press is heard within a
// frame step and this buffer.
Uint16 buffer_frames_for(int frequency) {
  const int wanted = frequency / 100;
  Uint16 frames = 64;
  while (frames < wanted && frames < 8192) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// One of SDL's own variables as SDL reads it (SDL_atoi: leading digits, 0 for none); empty
// when it is not set or is 0, which SDL takes as "use the default".
std::optional<int> sdl_variable(const char* name) {
  const char* text = SDL_getenv(name);
  if (text == nullptr) return std::nullopt;
  const int value = SDL_atoi(text);
  if (value == 0) return std::nullopt;
  return value;
}

SDL_AudioFormat sdl_format_of(SampleFormat format) {
  switch (format) {
    case SampleFormat::Unsigned8:
      return AUDIO_U8;
    case SampleFormat::Signed8:
      return AUDIO_S8;
    case SampleFormat::Signed16:
      return AUDIO_S16SYS;
    case SampleFormat::Signed32:
      return AUDIO_S32SYS;
    case SampleFormat::Float32:
      return AUDIO_F32SYS;
  }
  return AUDIO_F32SYS;
}

std::optional<SampleFormat> sample_format_of(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_U8:
      return SampleFormat::Unsigned8;
    case AUDIO_S8:
      return SampleFormat::Signed8;
    case AUDIO_S16SYS:
      return SampleFormat::Signed16;
    case AUDIO_S32SYS:
      return SampleFormat::Signed32;
    case AUDIO_F32SYS:
      return SampleFormat::Float32;
    default:
      return std::nullopt;
  }
}

void fill_from_source(void* userdata, Uint8* stream, int length) {
  static_cast<AudioSource*>(userdata)->mix(
      std::span(reinterpret_cast<std::byte*>(stream), static_cast<std::size_t>(length)));
}

class SdlAudioOutput final : public AudioOutput {
 public:
  explicit SdlAudioOutput(std::optional<AudioFormat> requested) : requested_(requested) {}
  ~SdlAudioOutput() override { close(); }

  AudioOpening open(AudioSource& source) override {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return AudioOpening{OpenResult::NoOutput};
    const std::optional<SDL_AudioSpec> wanted = desired_device_format();
    if (!wanted || !disk_delay_within_bounds()) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return AudioOpening{OpenResult::NoOutput};
    }
    SDL_AudioSpec desired = *wanted;
    desired.callback = &fill_from_source;
    desired.userdata = &source;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device_ != 0 && !sample_format_of(obtained.format)) {
      // A sample type the source does not write (another byte order, unsigned 16 bits): let SDL
      // convert from floating point instead, keeping the device's rate and channels.
      SDL_CloseAudioDevice(device_);
      desired.format = AUDIO_F32SYS;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained,
                                    SDL_AUDIO_ALLOW_ANY_CHANGE & ~SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    }
    if (device_ != 0 && !within_bounds(obtained)) {
      // A driver that turned a request within the bounds into a format outside them: no
      // output. Closing it waits for SDL's audio thread at the driver's own rate; the disk and
      // dummy drivers give what is asked, so with them this never happens.
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return AudioOpening{OpenResult::NoOutput};
    }
    source_ = &source;
    source_->set_muted(muting_);
    const AudioFormat format{obtained.freq, obtained.channels, *sample_format_of(obtained.format)};
    return AudioOpening{OpenResult::Opened, format, obtained.samples};
  }

  // Pausing takes the device's lock, which the audio thread holds while it runs the callback,
  // so once it returns the source is idle.
  void start() override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  }
  void stop() override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
  }

  // Joins SDL's audio thread, which first ends the buffer it is on and sleeps for two more:
  // with the bounds above, a few tens of milliseconds at the buffer this output asks for.
  void close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    source_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void set_muted(Muting muting) override {
    muting_ = muting;
    if (source_ != nullptr) source_->set_muted(muting);
  }

  void wait(std::chrono::milliseconds duration) override {
    SDL_Delay(static_cast<Uint32>(duration.count()));
  }

 private:
  // What to ask the device for, every field but the sample type filled in: SDL fills a field
  // left at 0 from its own variable and trusts whatever number that holds. SDL_AUDIO_FREQUENCY
  // and SDL_AUDIO_CHANNELS are honoured (read as SDL reads them) when within bounds; out of
  // bounds they make no output, as does a requested format out of bounds. SDL_AUDIO_SAMPLES is
  // never read, since the buffer is this output's own choice. SDL_AUDIO_FORMAT is left to SDL,
  // which only ever yields a sample type it knows.
  std::optional<SDL_AudioSpec> desired_device_format() const {
    SDL_AudioSpec spec{};
    AudioFormat format = kFallbackFormat;
    if (requested_) {
      format = *requested_;
    } else {
      if (SDL_AudioSpec device{}; SDL_GetDefaultAudioInfo(nullptr, &device, 0) == 0 &&
                                  within_bounds(device.freq, device.channels)) {
        format.frequency = device.freq;
        format.channels = device.channels;
        format.sample_format = sample_format_of(device.format).value_or(SampleFormat::Float32);
      }
      if (const std::optional<int> frequency = sdl_variable("SDL_AUDIO_FREQUENCY")) {
        format.frequency = *frequency;
      }
      if (const std::optional<int> channels = sdl_variable("SDL_AUDIO_CHANNELS")) {
        format.channels = *channels;
      }
    }
    if (!within_bounds(format.frequency, format.channels)) return std::nullopt;
    spec.freq = format.frequency;
    spec.channels = static_cast<Uint8>(format.channels);
    spec.format = sdl_format_of(format.sample_format);
    if (!requested_ && SDL_getenv("SDL_AUDIO_FORMAT") != nullptr) spec.format = 0;
    spec.samples = buffer_frames_for(format.frequency);
    return spec;
  }

  // The disk driver pauses for SDL_DISKAUDIODELAY milliseconds after each buffer, as an
  // unsigned number: a negative one is a pause of weeks.
  static bool disk_delay_within_bounds() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::string_view(driver) != "disk") return true;
    const char* delay = SDL_getenv("SDL_DISKAUDIODELAY");
    if (delay == nullptr) return true;
    const int milliseconds = SDL_atoi(delay);
    return milliseconds >= 0 && milliseconds <= kMostDiskDelayMilliseconds;
  }

  std::optional<AudioFormat> requested_;
  SDL_AudioDeviceID device_ = 0;
  AudioSource* source_ = nullptr;
  Muting muting_ = Muting::Audible;
};

}  // namespace

std::unique_ptr<AudioOutput> make_sdl_audio_output() {
  return std::make_unique<SdlAudioOutput>(std::nullopt);
}

std::unique_ptr<AudioOutput> make_sdl_audio_output(const AudioFormat& requested) {
  return std::make_unique<SdlAudioOutput>(requested);
}

}  // namespace zarvel
