// The real window on SDL's dummy video driver, driven by key presses in SDL's queue: F11 and
// Esc in and out of fullscreen with the screensaver held off only meanwhile, Esc in a window
// left alone, Ctrl+0 back to scale 1, Ctrl+Q a close, and what the window reports as chosen;
// and that none of the window's keys is one of the toy's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "input/dx_input.h"
#include "platform/sdl/sdl_virtual_keys.h"
#include "platform/sdl/sdl_window.h"

namespace zarvel {
namespace {

// The window takes its keys from the events, and the toy reads the keyboard's state: the state
// is the same either way, so what the toy sees is unchanged as long as none of the window's
// keys (nor their modifiers) turns an input state on. Enter of Alt+Enter (either Enter key)
// does, Button2, but nothing reads Button2.
TEST(WindowKeys, NoneIsInTheToysKeyTable) {
  const KeyAssigns table = default_key_assigns();
  const SDL_Keycode window_keys[] = {SDLK_F11,    SDLK_ESCAPE, SDLK_EQUALS, SDLK_PLUS,
                                     SDLK_KP_PLUS, SDLK_MINUS, SDLK_KP_MINUS, SDLK_0,
                                     SDLK_KP_0,   SDLK_q,      SDLK_LCTRL,  SDLK_RCTRL,
                                     SDLK_LALT,   SDLK_RALT,   SDLK_F12};
  for (const SDL_Keycode key : window_keys) {
    const std::uint32_t code = virtual_key_from_sdl_keycode(key);
    for (std::size_t state = 0; state < table.size(); ++state) {
      for (const std::uint32_t assigned : table[state]) {
        EXPECT_FALSE(code != 0 && assigned == code)
            << SDL_GetKeyName(key) << " turns input state " << state << " on";
      }
    }
  }
}

class DummySdlWindow : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }

  SdlWindow& open(int scale, bool fullscreen) {
    WindowSettings settings;
    settings.caption = "keys";
    settings.width = 30;
    settings.height = 20;
    settings.scale = scale;
    settings.fullscreen = fullscreen;
    window_ = std::make_unique<SdlWindow>(settings);
    window_->show();
    drain();
    return *window_;
  }

  // Presses a key and takes every event that follows; the program's events, in order.
  std::vector<WindowEventKind> press(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = 0;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    return drain();
  }

  std::vector<WindowEventKind> drain() {
    std::vector<WindowEventKind> kinds;
    while (const std::optional<WindowEvent> event = window_->poll()) kinds.push_back(event->kind);
    return kinds;
  }

  std::unique_ptr<SdlWindow> window_;
};

TEST_F(DummySdlWindow, TheScreensaverIsHeldOffOnlyWhileFullscreen) {
  SdlWindow& window = open(1, false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "a window lets the screen sleep";
  press(SDLK_F11);
  EXPECT_EQ(window.choice(), (WindowChoice{1, true}));
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  press(SDLK_ESCAPE);
  EXPECT_EQ(window.choice(), (WindowChoice{1, false}));
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  press(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  press(SDLK_F11);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  // Esc in a window is the toy's key (which does nothing): the window stays as it is.
  press(SDLK_ESCAPE);
  EXPECT_EQ(window.choice(), (WindowChoice{1, false}));
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  window_.reset();

  // Started fullscreen, it holds the screensaver off from the start.
  open(2, true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  EXPECT_EQ(window_->choice(), (WindowChoice{2, true}));
}

// Two presses of F11 that reach SDL together, its release between them taken for a repeat.
TEST_F(DummySdlWindow, F11TwiceQueuedTogetherTogglesTwice) {
  SdlWindow& window = open(1, false);
  for (const Uint8 repeat : {Uint8{0}, Uint8{1}}) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_F11;
    event.key.repeat = repeat;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  drain();
  EXPECT_EQ(window.choice(), (WindowChoice{1, false}));
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(DummySdlWindow, CtrlZeroGoesBackToScaleOneAndCtrlQCloses) {
  SdlWindow& window = open(3, false);
  EXPECT_EQ(window.surface_width(), 30);
  press(SDLK_0, KMOD_LCTRL);
  EXPECT_EQ(window.choice(), (WindowChoice{1, false}));
  int width = 0, height = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(1), &width, &height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(30, 20)) << "the surface keeps its size";
  press(SDLK_EQUALS, KMOD_LCTRL);
  press(SDLK_EQUALS, KMOD_LCTRL);
  EXPECT_EQ(window.choice(), (WindowChoice{3, false}));
  // Fullscreen, the screen chooses the factor: Ctrl+0 leaves the scale to come back to.
  press(SDLK_F11);
  press(SDLK_KP_0, KMOD_RCTRL);
  EXPECT_EQ(window.choice(), (WindowChoice{3, true}));
  EXPECT_EQ(press(SDLK_q, KMOD_LCTRL), std::vector<WindowEventKind>{WindowEventKind::Quit});
}

}  // namespace
}  // namespace zarvel
