// The peer the benchmark measures the toy against: a plain SDL2 program that does only what any
// SDL program that shows a software-drawn picture does. Each frame it fills a buffer of the
// window's client size with one colour (SDL_FillRect), uploads it to a streaming texture
// (SDL_UpdateTexture) and presents it through the default renderer, with or without SDL's
// vertical-blank pacing; it follows the window's size. It opens the sound output too, as the
// toy does.
//
//   sdl_peer [--size WxH] [--vsync] [--trace FILE] [--once]
//
// --trace writes one line a frame, {"step":N,"drawn":true,"size":[W,H]}, line-buffered, as the
// toy's own trace does. --once presents one frame, prints "presented" on standard output and
// ends: the smallest program that opens a window, a renderer and the sound output and shows a
// frame. The window is captioned "zarvel peer".
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct Options {
  int width = 282;
  int height = 92;
  bool vsync = false;
  bool once = false;
  const char* trace = nullptr;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--vsync") {
      options.vsync = true;
    } else if (argument == "--once") {
      options.once = true;
    } else if (argument == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 ||
          options.width < 1 || options.height < 1)
        return false;
    } else if (argument == "--trace" && i + 1 < argc) {
      options.trace = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

void silence(void*, Uint8* stream, int length) {
  std::memset(stream, 0, static_cast<size_t>(length));
}

// The frame buffer and its texture, both of the window's client size.
struct Picture {
  SDL_Surface* buffer = nullptr;
  SDL_Texture* texture = nullptr;

  bool make(SDL_Renderer* renderer, int width, int height) {
    free();
    buffer = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    return buffer != nullptr && texture != nullptr;
  }
  void free() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (buffer != nullptr) SDL_FreeSurface(buffer);
    texture = nullptr;
    buffer = nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: sdl_peer [--size WxH] [--vsync] [--trace FILE] [--once]\n");
    return 2;
  }
  std::FILE* trace = nullptr;
  if (options.trace != nullptr) {
    trace = std::fopen(options.trace, "w");
    if (trace == nullptr) {
      std::perror(options.trace);
      return 1;
    }
    std::setvbuf(trace, nullptr, _IOLBF, BUFSIZ);
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("zarvel peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       options.width, options.height, SDL_WINDOW_RESIZABLE);
  const Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, flags) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 22050;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 512;
  wanted.callback = silence;
  const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (audio != 0) SDL_PauseAudioDevice(audio, 0);

  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  Picture picture;
  if (!picture.make(renderer, width, height)) {
    std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
    return 1;
  }
  bool running = true;
  for (unsigned long step = 1; running; ++step) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
          (event.window.data1 != width || event.window.data2 != height)) {
        width = event.window.data1;
        height = event.window.data2;
        if (!picture.make(renderer, width, height)) running = false;
      }
    }
    // A colour that changes every frame, so that no frame is the same as the last.
    SDL_FillRect(picture.buffer, nullptr, static_cast<Uint32>(0x203040 + (step & 0xFF)));
    SDL_UpdateTexture(picture.texture, nullptr, picture.buffer->pixels, picture.buffer->pitch);
    SDL_RenderCopy(renderer, picture.texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (trace != nullptr)
      std::fprintf(trace, "{\"step\":%lu,\"drawn\":true,\"size\":[%d,%d]}\n", step, width, height);
    if (options.once) {
      std::printf("presented\n");
      std::fflush(stdout);
      running = false;
    }
  }
  picture.free();
  if (audio != 0) SDL_CloseAudioDevice(audio);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (trace != nullptr) std::fclose(trace);
  return 0;
}
