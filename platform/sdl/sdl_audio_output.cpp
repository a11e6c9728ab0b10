// The sound output over SDL's audio device: opened in the device's own format with a buffer
// of about 10 ms, its callback pulling from the sound source. Every way the device can be missing ends as
// "no output", which the sound device absorbs.
#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <span>

#include "platform/sdl/sdl_audio.h"

namespace zarvel {
namespace {

// The format every SDL driver can give when the device's own one is not known.
constexpr AudioFormat kFallbackFormat{48000, 2, SampleFormat::Float32};

// About 10 ms of frames, rounded up to a power of two as some drivers require: a press is
// heard within a frame step and this buffer.
Uint16 buffer_frames_for(int frequency) {
  const int wanted = frequency > 0 ? frequency / 100 : kFallbackFormat.frequency / 100;
  Uint16 frames = 64;
  while (frames < wanted && frames < 8192) frames = static_cast<Uint16>(frames * 2);
  return frames;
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
    SDL_AudioSpec desired = desired_device_format();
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

  void close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // joins the audio thread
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
  SDL_AudioSpec desired_device_format() const {
    SDL_AudioSpec spec{};
    AudioFormat format = kFallbackFormat;
    if (requested_) {
      format = *requested_;
    } else if (SDL_AudioSpec device{}; SDL_GetDefaultAudioInfo(nullptr, &device, 0) == 0 &&
                                       device.freq > 0 && device.channels > 0) {
      format.frequency = device.freq;
      format.channels = device.channels;
      format.sample_format = sample_format_of(device.format).value_or(SampleFormat::Float32);
    }
    spec.freq = format.frequency;
    spec.channels = static_cast<Uint8>(format.channels);
    spec.format = sdl_format_of(format.sample_format);
    int buffer_frequency = spec.freq;
    if (!requested_) {
      // SDL applies its own variables only to the fields left at 0.
      if (const char* frequency = SDL_getenv("SDL_AUDIO_FREQUENCY")) {
        spec.freq = 0;
        buffer_frequency = std::atoi(frequency);
      }
      if (SDL_getenv("SDL_AUDIO_FORMAT") != nullptr) spec.format = 0;
      if (SDL_getenv("SDL_AUDIO_CHANNELS") != nullptr) spec.channels = 0;
    }
    spec.samples = buffer_frames_for(buffer_frequency);
    return spec;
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
