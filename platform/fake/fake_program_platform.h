// The whole program on fakes: a display that can fail, a clock the event source moves, a
// keyboard and joystick the test presses, a sound output that mixes on request; the message loop
// driven as on the desktop (blocking) or as in a browser page (one turn a display refresh).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "base/errors.h"
#include "platform/fake/fake_audio_output.h"
#include "platform/fake/fake_display.h"
#include "platform/fake/fake_events.h"
#include "platform/fake/fake_foreground.h"
#include "platform/fake/fake_joystick.h"
#include "platform/fake/fake_keyboard.h"
#include "platform/program_platform.h"

namespace zarvel::testing_support {

// How the fake drives the message loop: blocking in its run(), as the desktop does, or one turn
// at a time with `turn_interval_ms` on the clock after each, as a browser page's animation
// frames do.
enum class LoopDriving : std::uint8_t { Blocking, TurnByTurn };

class FakeProgramPlatform final : public ProgramPlatform {
 public:
  FakeProgramPlatform() : events_(clock_) {}

  int run_message_loop(std::unique_ptr<MessageLoop> loop) override {
    if (loop_driving == LoopDriving::Blocking) {
      return ProgramPlatform::run_message_loop(std::move(loop));
    }
    while (!loop->ended()) {
      loop->turn();
      ++turns;
      clock_.advance(turn_interval_ms);
    }
    return loop->finish();
  }

  void open_window(const WindowSettings& settings) override {
    if (window_fails) throw std::runtime_error("no display");
    window = settings;
    choice = {settings.scale, settings.fullscreen};
    window_open = true;
  }
  void set_window_icon(const std::vector<std::uint32_t>& argb) override { icon = argb; }
  std::pair<int, int> show_window() override {
    shown = true;
    return client_size;
  }
  void set_display_loss_handler(DisplayLossHandler* handler) override {
    display_loss_handler = handler;
  }
  std::optional<WindowChoice> window_choice() const override {
    if (!shown) return std::nullopt;
    return choice;
  }
  std::optional<std::filesystem::path> settings_folder() const override { return settings_path; }
  PicturesFolder pictures_folder() const override {
    if (!pictures_path) throw EOSError("Cannot find the pictures folder: the test names none");
    return {*pictures_path, {}};
  }
  EventSource& events() override { return events_; }
  DisplayDevice& display() override { return display_; }
  const ForegroundWindow& foreground() const override { return foreground_; }
  ErrorBox& error_box() override { return box; }
  TextRenderer& text_renderer() override { return text; }
  const MillisecondClock& clock() const override { return clock_; }
  AudioOutput& audio_output() override { return audio; }
  KeyboardDevice* keyboard() override { return &keyboard_device; }
  JoystickDevice* joystick() override { return &joystick_device; }

  FakeClock& fake_clock() { return clock_; }
  FakeEventSource& fake_events() { return events_; }
  FakeDisplay& fake_display() { return display_; }
  FakeForeground& fake_foreground() { return foreground_; }

  LoopDriving loop_driving = LoopDriving::Blocking;
  std::uint32_t turn_interval_ms = 16;
  int turns = 0;
  bool window_fails = false;
  bool window_open = false;
  bool shown = false;
  std::pair<int, int> client_size{276, 90};
  WindowSettings window;
  // What the window's keys have made of its scale and fullscreen by now (a test sets it), and
  // where the user's settings are kept (none unless a test names a folder).
  WindowChoice choice;
  std::optional<std::filesystem::path> settings_path;
  // Where the picture keys save (none unless a test names a folder).
  std::optional<std::filesystem::path> pictures_path;
  std::vector<std::uint32_t> icon;
  DisplayLossHandler* display_loss_handler = nullptr;
  RecordingErrorBox box;
  BlockTextRenderer text;
  FakeAudioOutput audio;
  FakeKeyboard keyboard_device;
  FakeJoystick joystick_device;

 private:
  FakeClock clock_{5000};
  FakeEventSource events_;
  FakeDisplay display_;
  FakeForeground foreground_;
};

}  // namespace zarvel::testing_support
