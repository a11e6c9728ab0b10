// The web tests' SDL2 hello: a 276 x 90 window whose surface is filled with one colour an
// animation frame, built with the same emscripten, libraries and flags as zarvel's page. Like the
// benchmark's peer (bench/peer/sdl_peer.cpp) it opens the sound output too, as the toy does at
// its start (in a page, SDL makes its Web Audio context then); --no-sound leaves that out. Its
// first frame and its weight are what the page is held against.
#include <SDL.h>
#include <emscripten.h>

#include <cstring>

namespace {

SDL_Window* window = nullptr;
Uint8 shade = 0;

void silence(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<std::size_t>(length)); }

void step() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, shade, 100, 200));
  shade = static_cast<Uint8>(shade + 1);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int argc, char** argv) {
  const bool sound = !(argc > 1 && std::strcmp(argv[1], "--no-sound") == 0);
  if (SDL_Init(SDL_INIT_VIDEO | (sound ? SDL_INIT_AUDIO : 0)) != 0) return 1;
  window = SDL_CreateWindow("hello", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 276, 90, 0);
  if (window == nullptr) return 1;
  if (sound) {
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = silence;
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audio != 0) SDL_PauseAudioDevice(audio, 0);
  }
  emscripten_set_main_loop(step, 0, 1);
  return 0;
}
