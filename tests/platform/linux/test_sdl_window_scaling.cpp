// The window's own keys (fullscreen and scale), and the framebuffer's scaled frames on SDL's
// dummy video driver, whose windows have a framebuffer of 32-bit words: every surface pixel a
// block, clipped at the window's edges, the rest in the background colour; and the headless
// run's scale, which comes from the window settings as a window's does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pixels/surface.h"
#include "platform/program_platform.h"
#include "platform/sdl/sdl_window_events.h"
#include "platform/sdl/sdl_renderer_presenter.h"
#include "platform/sdl/sdl_window_framebuffer.h"
#include "tests/support/pixel_format_names.h"

namespace zarvel {
namespace {

SDL_Event key_down(SDL_Keycode key, Uint16 modifiers, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

TEST(WindowCommands, TheFullscreenAndScaleKeys) {
  using C = WindowCommand;
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<WindowCommand> command;
  };
  const Case cases[] = {
      {SDLK_F11, KMOD_NONE, C::ToggleFullscreen},
      {SDLK_F11, KMOD_LSHIFT, C::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, C::ToggleFullscreen},
      {SDLK_RETURN, KMOD_RALT, C::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_LALT, C::ToggleFullscreen},
      {SDLK_RETURN, KMOD_NONE, std::nullopt},  // the toy's own Enter
      {SDLK_EQUALS, KMOD_LCTRL, C::ScaleUp},
      {SDLK_EQUALS, KMOD_RCTRL | KMOD_LSHIFT, C::ScaleUp},
      {SDLK_PLUS, KMOD_LCTRL, C::ScaleUp},
      {SDLK_KP_PLUS, KMOD_LCTRL, C::ScaleUp},
      {SDLK_MINUS, KMOD_LCTRL, C::ScaleDown},
      {SDLK_KP_MINUS, KMOD_RCTRL, C::ScaleDown},
      {SDLK_EQUALS, KMOD_NONE, std::nullopt},
      {SDLK_MINUS, KMOD_LSHIFT, std::nullopt},
      {SDLK_EQUALS, KMOD_LCTRL | KMOD_LALT, std::nullopt},
      {SDLK_SPACE, KMOD_LCTRL, std::nullopt},
      {SDLK_z, KMOD_LALT, std::nullopt},
      {SDLK_F12, KMOD_NONE, std::nullopt},  // the picture key, an event for the program
      {SDLK_ESCAPE, KMOD_NONE, C::LeaveFullscreen},
      {SDLK_ESCAPE, KMOD_LSHIFT, C::LeaveFullscreen},
      {SDLK_ESCAPE, KMOD_LCTRL, std::nullopt},  // the desktop's own (a task list)
      {SDLK_ESCAPE, KMOD_LALT, std::nullopt},
      {SDLK_0, KMOD_LCTRL, C::ResetScale},
      {SDLK_KP_0, KMOD_RCTRL, C::ResetScale},
      {SDLK_0, KMOD_NONE, std::nullopt},
      {SDLK_q, KMOD_LCTRL, C::Quit},
      {SDLK_q, KMOD_RCTRL | KMOD_LSHIFT, C::Quit},
      {SDLK_q, KMOD_NONE, std::nullopt},
      {SDLK_q, KMOD_LCTRL | KMOD_LALT, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_command_from(key_down(c.key, c.modifiers)), c.command)
        << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
  }
  // Once a press: neither a held key's repeats nor its release.
  EXPECT_EQ(window_command_from(key_down(SDLK_F11, KMOD_NONE, true)), std::nullopt);
  SDL_Event up = key_down(SDLK_F11, KMOD_NONE);
  up.type = SDL_KEYUP;
  EXPECT_EQ(window_command_from(up), std::nullopt);
  // Not the program's events either.
  EXPECT_EQ(window_event_from(key_down(SDLK_F11, KMOD_NONE)), std::nullopt);
  EXPECT_EQ(window_event_from(key_down(SDLK_EQUALS, KMOD_LCTRL)), std::nullopt);
}

TEST(WindowCommands, ARepeatSoonerThanAnyKeyboardRepeatsIsANewPress) {
  const auto at = [](SDL_Keycode key, Uint32 milliseconds, bool repeat) {
    SDL_Event event = key_down(key, KMOD_NONE, repeat);
    event.key.timestamp = milliseconds;
    return event;
  };
  struct Case {
    SDL_Event event;
    std::optional<WindowKeyPress> last;
    bool press;
  };
  const Case cases[] = {
      {at(SDLK_F11, 1000, false), std::nullopt, true},
      {at(SDLK_F11, 1000, true), WindowKeyPress{SDLK_F11, 1000}, true},  // queued together
      {at(SDLK_F11, 1049, true), WindowKeyPress{SDLK_F11, 1000}, true},
      {at(SDLK_F11, 1050, true), WindowKeyPress{SDLK_F11, 1000}, false},
      {at(SDLK_F11, 1660, true), WindowKeyPress{SDLK_F11, 1000}, false},  // a held key
      {at(SDLK_F11, 1000, true), WindowKeyPress{SDLK_EQUALS, 1000}, false},
      {at(SDLK_F11, 1000, true), std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_command_from(as_pressed(c.event, c.last)).has_value(), c.press)
        << c.event.key.timestamp << " repeat " << int{c.event.key.repeat};
  }
}

class DummyWindow : public ::testing::Test {
 public:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("scaling", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The window's pixel at (x, y) as 0x00RRGGBB.
  std::uint32_t shown_at(int x, int y) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    Uint8 red = 0, green = 0, blue = 0;
    const auto* row = static_cast<const std::byte*>(surface->pixels) + y * surface->pitch;
    SDL_GetRGB(load_pixel<4>(row + x * 4), surface->format, &red, &green, &blue);
    return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
  }

  static constexpr int kWidth = 40;
  static constexpr int kHeight = 23;
  SDL_Window* window_ = nullptr;
};

TEST_F(DummyWindow, ScaledFramesAreBlocksClippedToTheWindow) {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  ASSERT_EQ(target->format->format, SDL_PIXELFORMAT_RGB888);
  struct Place {
    int x;
    int y;
    int factor;
  };
  // Inside; cut on the right and at the bottom; starting above and left of the window, in the
  // middle of a block; an odd factor larger than the surface's rows.
  const Place places[] = {{0, 0, 2}, {3, 2, 3}, {30, 15, 4}, {-5, -4, 3}, {-1, 0, 7}, {0, 0, 1}};
  const Rgb around{10, 200, 30};
  for (const PixelFormat format : kAllPixelFormats) {
    Surface back(9, 5, format);
    for (std::size_t i = 0; i < 256; ++i) {
      back.palette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 3)};
    }
    const auto mask =
        static_cast<std::uint32_t>((std::uint64_t{1} << traits(format).bits_per_pixel) - 1);
    for (int y = 0; y < back.height(); ++y) {
      for (int x = 0; x < back.width(); ++x) {
        back.set_pixel(x, y,
                       static_cast<std::uint32_t>((x * 31 + y * 97 + 5) * 0x9E3779B9u) & mask);
      }
    }
    for (const Place& place : places) {
      WindowFramebuffer framebuffer(window_);
      ASSERT_TRUE(framebuffer.perform(DisplaySetupStep::CreateDevice, 9, 5));
      ASSERT_TRUE(framebuffer.draw(back, place.x, place.y, place.factor, around, Damage{}));
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int column = x - place.x;
          const int row = y - place.y;
          const bool inside = column >= 0 && row >= 0 && column < back.width() * place.factor &&
                              row < back.height() * place.factor;
          const Rgb want =
              inside ? displayed_color(format, back.palette(),
                                       back.pixel(column / place.factor, row / place.factor))
                     : around;
          const std::uint32_t word = static_cast<std::uint32_t>(want.red) << 16 |
                                     static_cast<std::uint32_t>(want.green) << 8 | want.blue;
          ASSERT_EQ(shown_at(x, y), word)
              << pixel_format_name(format) << " at " << place.x << "," << place.y << " factor "
              << place.factor << ": pixel " << x << "," << y;
        }
      }
    }
  }
}

// A frame with only some parts changed: the presenter writes those parts and nothing else
// while the window (or the texture) holds the last frame at the same place, and everything
// again once it does not.
// `forget` makes the presenter lose the last frame and gives the background to draw with next.
void expect_changed_parts_alone_drawn(
    DummyWindow& window, const std::function<std::unique_ptr<WindowPresenter>()>& make,
    const std::function<Rgb(WindowPresenter&)>& forget) {
  struct Place {
    int x;
    int y;
    int factor;
  };
  const Place places[] = {{0, 0, 1}, {3, 2, 1}, {-4, -2, 1}, {0, 0, 2}, {-5, -4, 3}, {30, 15, 4}};
  const Rgb around{10, 200, 30};
  const Rect parts[] = {{1, 1, 2, 2}, {6, 0, 3, 5}};
  const auto inside_parts = [&parts](int x, int y) {
    for (const Rect& r : parts) {
      if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) return true;
    }
    return false;
  };
  for (const PixelFormat format : kAllPixelFormats) {
    Surface before(9, 5, format);
    for (std::size_t i = 0; i < 256; ++i) {
      before.palette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 7)};
    }
    const auto mask =
        static_cast<std::uint32_t>((std::uint64_t{1} << traits(format).bits_per_pixel) - 1);
    Surface after = before;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 9; ++x) {
        before.set_pixel(x, y,
                         static_cast<std::uint32_t>((x * 31 + y * 97 + 5) * 0x9E3779B9u) & mask);
        after.set_pixel(x, y,
                        static_cast<std::uint32_t>((x * 13 + y * 71 + 2) * 0x85EBCA6Bu) & mask);
      }
    }
    Damage changed;
    changed.set_bounds(9, 5);
    changed.clear();
    for (const Rect& r : parts) changed.add(r);
    for (const Place& place : places) {
      const auto expect_shown = [&](const auto& source_of, Rgb background, const char* what) {
        for (int y = 0; y < DummyWindow::kHeight; ++y) {
          for (int x = 0; x < DummyWindow::kWidth; ++x) {
            const int column = x - place.x;
            const int row = y - place.y;
            const bool inside = column >= 0 && row >= 0 && column < 9 * place.factor &&
                                row < 5 * place.factor;
            Rgb want = background;
            if (inside) {
              const int cx = column / place.factor;
              const int cy = row / place.factor;
              const Surface& source = source_of(cx, cy);
              want = displayed_color(format, source.palette(), source.pixel(cx, cy));
            }
            const std::uint32_t word = static_cast<std::uint32_t>(want.red) << 16 |
                                       static_cast<std::uint32_t>(want.green) << 8 | want.blue;
            ASSERT_EQ(window.shown_at(x, y), word)
                << what << ", " << pixel_format_name(format) << " at " << place.x << ","
                << place.y << " factor " << place.factor << ": pixel " << x << "," << y;
          }
        }
      };
      const std::unique_ptr<WindowPresenter> presenter = make();
      ASSERT_TRUE(presenter->perform(DisplaySetupStep::CreateDevice, 9, 5));
      ASSERT_TRUE(presenter->draw(before, place.x, place.y, place.factor, around, Damage{}));
      presenter->show();
      ASSERT_TRUE(presenter->draw(after, place.x, place.y, place.factor, around, changed));
      presenter->show();
      expect_shown(
          [&](int cx, int cy) -> const Surface& { return inside_parts(cx, cy) ? after : before; },
          around, "the changed parts");
      // The last frame is gone: all of it.
      const Rgb other = forget(*presenter);
      ASSERT_TRUE(presenter->draw(after, place.x, place.y, place.factor, other, changed));
      presenter->show();
      expect_shown([&](int, int) -> const Surface& { return after; }, other, "all after a change");
    }
  }
}

TEST_F(DummyWindow, TheFramebufferDrawsTheChangedPartsAloneAtEveryFactorAndPlace) {
  // Another background: the window no longer holds the last frame.
  expect_changed_parts_alone_drawn(
      *this, [this] { return std::make_unique<WindowFramebuffer>(window_); },
      [](WindowPresenter&) { return Rgb{1, 2, 3}; });
}

// The software renderer of the dummy driver draws into the window's surface, which shows what
// went into the texture.
TEST_F(DummyWindow, TheRendererUploadsTheChangedPartsAlone) {
  // A restore: the texture went with the device's memory.
  expect_changed_parts_alone_drawn(
      *this, [this] { return std::make_unique<RendererPresenter>(window_); },
      [](WindowPresenter& presenter) {
        EXPECT_TRUE(presenter.restore());
        return Rgb{10, 200, 30};
      });
}

TEST(HeadlessPlatform, EachPresentSaysTheScaleOfTheWindowSettings) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // One platform, as a run has (it starts the font finder once); a headless one takes the
  // settings at every opening.
  const auto platform = make_program_platform(DisplayMode::Headless, {20, 10}, "zarvel");
  struct Case {
    int scale;
    bool automatic;
    int shown;
  };
  for (const Case c : {Case{3, false, 3}, Case{1, false, 1}, Case{5, true, 1}}) {
    SCOPED_TRACE(c.scale);
    WindowSettings settings;
    settings.scale = c.scale;
    settings.automatic_scale = c.automatic;
    platform->open_window(settings);
    EXPECT_EQ(platform->show_window(), std::make_pair(20, 10));
    const Surface back(20, 10, PixelFormat::Xrgb8888);
    EXPECT_EQ(platform->display().present(back, 0, 0, VerticalBlank::DontWait, Damage{}), c.shown);
  }
}

}  // namespace
}  // namespace zarvel
