/* A small SDL2 program that proves the browser build before the toy moves there: one line of text
 * through SDL2_ttf, a picture that depends on the seed and the frame, drawn into a streaming
 * texture and shown with SDL's software renderer (a 2D canvas in the browser, whose pixels read
 * back exactly), a tone on the first press of Space, and a run that ends after a given number of
 * frames. The same file builds for the desktop, where --dump writes the last frame as a PPM file,
 * so that a test can compare the two.
 *
 *   probe [--seed N] [--frames N] [--scale N] [--text-size PIXELS] [--trace FILE] [--font FILE]
 *         [--dump FILE.ppm]
 *
 * In the browser the frame step is the page's animation-frame callback (emscripten_set_main_loop);
 * on the desktop a plain loop paced with SDL_Delay calls the same step. */
#include <SDL.h>
#include <SDL_ttf.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

enum { kWidth = 276, kHeight = 90, kToneRate = 22050 };
static const double kPi = 3.14159265358979323846;
static const char kCaption[] = "ZARVEL! ver 1.04 (press space or joy1)";

struct Probe {
  unsigned seed;
  int frames;      /* 0: run until the window closes */
  int scale;
  int text_size;
  const char* font_file;
  const char* dump_file;
  FILE* trace;
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  SDL_Surface* caption; /* 8-bit: index 0 is paper, anything else ink */
  SDL_AudioDeviceID audio;
  Uint32 pixels[kWidth * kHeight];
  int frame;
  int pressed;      /* Space seen down at least once */
  int tone_queued;  /* bytes of the tone queued on the first press */
  int tone_reported;
  Uint64 started;
};

static struct Probe probe;

static int fail(const char* what) {
  fprintf(stderr, "probe: %s: %s\n", what, SDL_GetError());
  return 1;
}

/* Reads "--name value" options; an unknown one or a bad number ends the program with code 2. */
static int parse_options(int argc, char** argv) {
  probe.seed = 1;
  probe.frames = 0;
  probe.scale = 1;
  probe.text_size = 9;
  probe.font_file = "/fonts/DejaVuSans.ttf";
  for (int i = 1; i < argc; ++i) {
    const char* name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : NULL;
    if (value == NULL) {
      fprintf(stderr, "probe: %s needs a value\n", name);
      return 2;
    }
    ++i;
    char* end = NULL;
    long number = strtol(value, &end, 10);
    int is_number = *value != '\0' && *end == '\0';
    if (strcmp(name, "--seed") == 0 && is_number) {
      probe.seed = (unsigned)number;
    } else if (strcmp(name, "--frames") == 0 && is_number && number >= 0 && number <= 1000000) {
      probe.frames = (int)number;
    } else if (strcmp(name, "--scale") == 0 && is_number && number >= 1 && number <= 8) {
      probe.scale = (int)number;
    } else if (strcmp(name, "--text-size") == 0 && is_number && number >= 6 && number <= 40) {
      probe.text_size = (int)number;
    } else if (strcmp(name, "--font") == 0) {
      probe.font_file = value;
    } else if (strcmp(name, "--dump") == 0) {
      probe.dump_file = value;
    } else if (strcmp(name, "--trace") == 0) {
      probe.trace = fopen(value, "w");
      if (probe.trace == NULL) {
        fprintf(stderr, "probe: cannot write the trace to %s\n", value);
        return 2;
      }
    } else {
      fprintf(stderr, "probe: bad option %s %s\n", name, value);
      return 2;
    }
  }
  return 0;
}

static Uint32 next_random(Uint32* state) {
  Uint32 x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *state = x;
  return x;
}

/* The picture of one frame: a gradient that moves with the frame, eight boxes of colours drawn
 * from the seed, and the caption line in white. Every channel takes many values, so a lost bit
 * or a swapped channel anywhere on the way to the screen shows. */
static void draw_frame(void) {
  const unsigned f = (unsigned)probe.frame;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Uint32 r = (Uint32)(x * 3 + f) & 255u, g = (Uint32)(y * 5 + probe.seed) & 255u, b = (Uint32)(x ^ y) & 255u;
      probe.pixels[y * kWidth + x] = (r << 16) | (g << 8) | b;
    }
  }
  Uint32 state = probe.seed * 2654435761u + 1u;
  for (int box = 0; box < 8; ++box) {
    int x0 = (int)(next_random(&state) % kWidth), y0 = (int)(next_random(&state) % kHeight);
    int dx = (int)(next_random(&state) % 7) - 3, dy = (int)(next_random(&state) % 5) - 2;
    Uint32 colour = next_random(&state) & 0xffffffu;
    int left = ((x0 + dx * (int)f) % kWidth + kWidth) % kWidth;
    int top = ((y0 + dy * (int)f) % kHeight + kHeight) % kHeight;
    for (int y = top; y < top + 12 && y < kHeight; ++y) {
      for (int x = left; x < left + 20 && x < kWidth; ++x) probe.pixels[y * kWidth + x] = colour;
    }
  }
  if (probe.caption != NULL) {
    const SDL_Surface* text = probe.caption;
    for (int y = 0; y < text->h && 4 + y < kHeight; ++y) {
      const Uint8* row = (const Uint8*)text->pixels + y * text->pitch;
      for (int x = 0; x < text->w && 4 + x < kWidth; ++x) {
        if (row[x] != 0) probe.pixels[(4 + y) * kWidth + 4 + x] = 0xffffffu;
      }
    }
  }
}

static void present(void) {
  void* texels = NULL;
  int pitch = 0;
  if (SDL_LockTexture(probe.texture, NULL, &texels, &pitch) == 0) {
    for (int y = 0; y < kHeight; ++y) {
      memcpy((Uint8*)texels + y * pitch, &probe.pixels[y * kWidth], kWidth * sizeof(Uint32));
    }
    SDL_UnlockTexture(probe.texture);
  }
  SDL_RenderClear(probe.renderer);
  SDL_RenderCopy(probe.renderer, probe.texture, NULL, NULL);
  SDL_RenderPresent(probe.renderer);
}

/* A quarter of a second of a 440 Hz sine, queued on the first press. */
static void play_tone(void) {
  if (probe.audio == 0) return;
  enum { kSamples = kToneRate / 4 };
  static Sint16 tone[kSamples];
  for (int i = 0; i < kSamples; ++i) tone[i] = (Sint16)(8000.0 * sin(2.0 * kPi * 440.0 * i / kToneRate));
  if (SDL_QueueAudio(probe.audio, tone, sizeof tone) == 0) probe.tone_queued = (int)sizeof tone;
}

/* Writes the window's pixels as they are shown, 8 bits a channel, as a binary PPM. */
static void dump_screen(void) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(probe.renderer, &width, &height);
  size_t size = (size_t)width * (size_t)height * 3u;
  Uint8* rgb = malloc(size);
  FILE* file = rgb != NULL ? fopen(probe.dump_file, "wb") : NULL;
  if (file == NULL || SDL_RenderReadPixels(probe.renderer, NULL, SDL_PIXELFORMAT_RGB24, rgb, width * 3) != 0) {
    fprintf(stderr, "probe: cannot dump the screen to %s\n", probe.dump_file);
  } else {
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    fwrite(rgb, 1, size, file);
  }
  if (file != NULL) fclose(file);
  free(rgb);
}

static void end_run(void) {
  fprintf(stderr, "probe: end of run after %d frames\n", probe.frame);
  if (probe.dump_file != NULL) dump_screen();
  if (probe.trace != NULL) fclose(probe.trace);
  if (probe.audio != 0) SDL_CloseAudioDevice(probe.audio);
#ifdef __EMSCRIPTEN__
  /* The window stays, so the page keeps showing the last frame (destroying it would shrink the
   * canvas to nothing); the runtime ends and the page's onExit learns the code. */
  emscripten_cancel_main_loop();
  emscripten_force_exit(0);
#else
  SDL_DestroyTexture(probe.texture);
  SDL_DestroyRenderer(probe.renderer);
  SDL_DestroyWindow(probe.window);
  TTF_Quit();
  SDL_Quit();
  exit(0);
#endif
}

/* One frame step: events, the picture, the present, the trace line. */
static void step(void) {
  SDL_Event event;
  int space_down_event = 0;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) end_run();
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_SPACE && !event.key.repeat) {
      space_down_event = 1;
    }
  }
  ++probe.frame;
  const int space = SDL_GetKeyboardState(NULL)[SDL_SCANCODE_SPACE] != 0 || space_down_event;
  if (space && !probe.pressed) {
    probe.pressed = 1;
    fprintf(stderr, "probe: Space pressed at frame %d\n", probe.frame);
    play_tone();
  }
  if (probe.tone_queued > 0 && !probe.tone_reported && SDL_GetQueuedAudioSize(probe.audio) == 0) {
    probe.tone_reported = 1;
    fprintf(stderr, "probe: tone of %d bytes played by frame %d\n", probe.tone_queued, probe.frame);
  }
  draw_frame();
  present();
  if (probe.frame == 1) {
    fprintf(stderr, "probe: first frame after %.1f ms\n",
            (double)(SDL_GetPerformanceCounter() - probe.started) * 1000.0 / (double)SDL_GetPerformanceFrequency());
  }
  if (probe.trace != NULL) {
    fprintf(probe.trace, "{\"frame\":%d,\"space\":%s}\n", probe.frame, space ? "true" : "false");
    fflush(probe.trace);
  }
  if (probe.frames > 0 && probe.frame >= probe.frames) end_run();
}

int main(int argc, char** argv) {
  int bad = parse_options(argc, argv);
  if (bad != 0) return bad;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL_Init");
  probe.started = SDL_GetPerformanceCounter();
  if (TTF_Init() != 0) return fail("TTF_Init");
  TTF_Font* font = TTF_OpenFont(probe.font_file, probe.text_size);
  if (font == NULL) return fail("TTF_OpenFont");
  probe.caption = TTF_RenderUTF8_Solid(font, kCaption, (SDL_Color){255, 255, 255, 255});
  TTF_CloseFont(font);
  if (probe.caption == NULL) return fail("TTF_RenderUTF8_Solid");

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  probe.window = SDL_CreateWindow("ZARVEL!", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  kWidth * probe.scale, kHeight * probe.scale, 0);
  if (probe.window == NULL) return fail("SDL_CreateWindow");
  probe.renderer = SDL_CreateRenderer(probe.window, -1, SDL_RENDERER_SOFTWARE);
  if (probe.renderer == NULL) return fail("SDL_CreateRenderer");
  probe.texture = SDL_CreateTexture(probe.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (probe.texture == NULL) return fail("SDL_CreateTexture");

  /* No sound output is no error: the picture goes on without it. */
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want = {0}, have;
    want.freq = kToneRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    probe.audio = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (probe.audio != 0) SDL_PauseAudioDevice(probe.audio, 0);
  }
  fprintf(stderr, "probe: video %s, audio %s, renderer software, seed %u\n", SDL_GetCurrentVideoDriver(),
          probe.audio != 0 ? SDL_GetCurrentAudioDriver() : "none", probe.seed);

#ifdef __EMSCRIPTEN__
  emscripten_set_main_loop(step, 0, 1);
#else
  for (;;) {
    step();
    SDL_Delay(16);
  }
#endif
  return 0;
}
