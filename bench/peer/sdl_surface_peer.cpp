// The window-surface peers the benchmark measures the toy's framebuffer path against: plain SDL2
// programs that draw a scene like the toy's (eight 32 x 32 sprites that move and bounce, and a
// 198 x 53 title that changes every frame) straight into the window's own surface
// (SDL_GetWindowSurface), paced to 60 frames a second by sleeping to a fixed schedule, as the
// toy paces itself where the display does not.
//
//   sdl_surface_peer --full|--rects [--disjoint] [--size WxH] [--fullscreen] [--scale N]
//                    [--trace FILE]
//
// --full: every frame the whole surface is filled, the scene drawn and the whole surface shown
// (SDL_UpdateWindowSurface). --rects: only the sprites' old and new places and the title are
// drawn again and shown (SDL_UpdateWindowSurfaceRects); with --disjoint they are first cut into
// bands that do not overlap, so that every changed pixel is sent once. --scale N draws the scene as
// the toy shows its surface at a scale: on a scene of an Nth of the window's size, every pixel an N
// x N block (sprites N times as large that move N pixels a step, a title N times as large). --trace
// writes one line a frame, {"step":N,"drawn":true,"size":[W,H]}, line-buffered, as the toy's own
// trace does. The window is captioned "zarvel peer" and follows its size (a new surface is drawn
// and shown whole).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr int kSprites = 8;
constexpr int kSpriteSide = 32;
constexpr int kTitleWidth = 198;
constexpr int kTitleHeight = 53;
constexpr Uint32 kBackground = 0x000064;

struct Options {
  bool full = false;
  bool rects = false;
  bool fullscreen = false;
  bool disjoint = false;
  int width = 282;
  int height = 92;
  int scale = 1;
  const char* trace = nullptr;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--full") {
      options.full = true;
    } else if (argument == "--rects") {
      options.rects = true;
    } else if (argument == "--disjoint") {
      options.disjoint = true;
    } else if (argument == "--fullscreen") {
      options.fullscreen = true;
    } else if (argument == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 ||
          options.width < 1 || options.height < 1)
        return false;
    } else if (argument == "--scale" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d", &options.scale) != 1 || options.scale < 1 ||
          options.scale > 64)
        return false;
    } else if (argument == "--trace" && i + 1 < argc) {
      options.trace = argv[++i];
    } else {
      return false;
    }
  }
  return options.full != options.rects;
}

struct Sprite {
  int x, y, dx, dy;
  Uint32 color;
};

void move(Sprite& s, int width, int height) {
  s.x += s.dx;
  s.y += s.dy;
  if (s.x < 0 || s.x > width - kSpriteSide) s.dx = -s.dx;
  if (s.y < 0 || s.y > height - kSpriteSide) s.dy = -s.dy;
}

// A sprite's place on the window: its place on the scene, every pixel `scale` x `scale`.
SDL_Rect place_of(const Sprite& s, int scale) {
  return {s.x * scale, s.y * scale, kSpriteSide * scale, kSpriteSide * scale};
}

constexpr int kMostRects = 2 * kSprites + 1;
constexpr int kMostParts = 4 * kMostRects * kMostRects;

// The pixels of `rects` in rectangles that do not overlap: between each two successive top or
// bottom edges, the covering rectangles' columns joined where they meet. Returns the count.
int disjoint_parts(const SDL_Rect* rects, int count, SDL_Rect* parts) {
  int edges[2 * kMostRects];
  int edge_count = 0;
  for (int i = 0; i < count; ++i) {
    edges[edge_count++] = rects[i].y;
    edges[edge_count++] = rects[i].y + rects[i].h;
  }
  std::sort(edges, edges + edge_count);
  edge_count = static_cast<int>(std::unique(edges, edges + edge_count) - edges);
  int written = 0;
  for (int e = 0; e + 1 < edge_count; ++e) {
    SDL_Rect runs[kMostRects];
    int run_count = 0;
    for (int i = 0; i < count; ++i) {
      if (rects[i].y <= edges[e] && rects[i].y + rects[i].h >= edges[e + 1]) {
        runs[run_count++] = {rects[i].x, edges[e], rects[i].w, edges[e + 1] - edges[e]};
      }
    }
    std::sort(runs, runs + run_count,
              [](const SDL_Rect& a, const SDL_Rect& b) { return a.x < b.x; });
    for (int i = 0; i < run_count; ++i) {
      if (i > 0 && runs[i].x <= parts[written - 1].x + parts[written - 1].w) {
        SDL_Rect& last = parts[written - 1];
        last.w = std::max(last.x + last.w, runs[i].x + runs[i].w) - last.x;
      } else {
        parts[written++] = runs[i];
      }
    }
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sdl_surface_peer --full|--rects [--disjoint] [--size WxH] "
                 "[--fullscreen] [--scale N] [--trace FILE]\n");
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
  // The window system's own framebuffer, as the toy's framebuffer path asks for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_surface_peer: %s\n", SDL_GetError());
    return 1;
  }
  const Uint32 window_flags =
      SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window =
      SDL_CreateWindow("zarvel peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       options.width, options.height, window_flags);
  if (window == nullptr) {
    std::fprintf(stderr, "sdl_surface_peer: %s\n", SDL_GetError());
    return 1;
  }
  Sprite sprites[kSprites];
  for (int i = 0; i < kSprites; ++i) {
    sprites[i] = {10 + 23 * i, 5 + 7 * i, 1 + i % 3, 1 + (i + 1) % 3,
                  static_cast<Uint32>(0x40A000 + 0x1F * i)};
  }
  const Uint64 ticks_a_second = SDL_GetPerformanceFrequency();
  const Uint64 frame_ticks = ticks_a_second / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  SDL_Surface* last_surface = nullptr;
  int last_width = 0;
  int last_height = 0;
  bool running = true;
  for (unsigned long step = 1; running; ++step) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) running = false;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
      std::fprintf(stderr, "sdl_surface_peer: %s\n", SDL_GetError());
      return 1;
    }
    const bool whole = options.full || surface != last_surface || surface->w != last_width ||
                       surface->h != last_height;
    last_surface = surface;
    last_width = surface->w;
    last_height = surface->h;

    SDL_Rect changed[kMostRects];
    int count = 0;
    if (whole) SDL_FillRect(surface, nullptr, kBackground);
    for (Sprite& s : sprites) {
      const SDL_Rect old_place = place_of(s, options.scale);
      if (!whole) {
        SDL_FillRect(surface, &old_place, kBackground);
        changed[count++] = old_place;
      }
      move(s, surface->w / options.scale, surface->h / options.scale);
    }
    for (const Sprite& s : sprites) {
      const SDL_Rect new_place = place_of(s, options.scale);
      SDL_FillRect(surface, &new_place, s.color);
      if (!whole) changed[count++] = new_place;
    }
    // The title: a colour of its own each frame.
    const int title_width = kTitleWidth * options.scale;
    const int title_height = kTitleHeight * options.scale;
    SDL_Rect title{(surface->w - title_width) / 2, (surface->h - title_height) / 2, title_width,
                   title_height};
    SDL_FillRect(surface, &title, static_cast<Uint32>(0xC08000 + (step & 0xFF)));
    if (!whole) changed[count++] = title;
    // Every rectangle inside the surface, as SDL_UpdateWindowSurfaceRects wants them.
    const SDL_Rect bounds{0, 0, surface->w, surface->h};
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      SDL_Rect inside;
      if (SDL_IntersectRect(&changed[i], &bounds, &inside)) changed[kept++] = inside;
    }
    if (whole) {
      SDL_UpdateWindowSurface(window);
    } else if (kept > 0 && options.disjoint) {
      SDL_Rect parts[kMostParts];
      SDL_UpdateWindowSurfaceRects(window, parts, disjoint_parts(changed, kept, parts));
    } else if (kept > 0) {
      SDL_UpdateWindowSurfaceRects(window, changed, kept);
    }
    if (trace != nullptr) {
      std::fprintf(trace, "{\"step\":%lu,\"drawn\":true,\"size\":[%d,%d]}\n", step, surface->w,
                   surface->h);
    }
    // 60 frames a second on a fixed schedule; a late frame does not make the next one early.
    next += frame_ticks;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) {
      SDL_Delay(static_cast<Uint32>((next - now) * 1000 / ticks_a_second));
    } else {
      next = now;
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (trace != nullptr) std::fclose(trace);
  return 0;
}
