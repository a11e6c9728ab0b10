// TForm1, the main window: its six components made from the stored definition in stored
// order, the scene state, and the program's own two handlers, FormCreate (the scene's set-up)
// and DXTimer1Timer (the frame step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/command_line.h"
#include "app/frame_trace.h"
#include "base/random_generator.h"
#include "definition/stored_object.h"
#include "display/dx_draw.h"
#include "display/dx_image_list.h"
#include "input/dx_input.h"
#include "input/scripted_keyboard.h"
#include "pixels/frame_sink.h"
#include "platform/program_platform.h"
#include "scene/scene.h"
#include "shell/application.h"
#include "shell/dx_timer.h"
#include "sound/dx_sound.h"
#include "sound/dx_wave_list.h"

namespace zarvel {

// The window's pixels per inch, read once at start: the logical resolution fonts are sized
// for.
inline constexpr int kPixelsPerInch = 96;

// The stored window settings: caption, outer place and size.
WindowSettings window_settings_from(const StoredObject& form);

class TForm1 final : public ActivationListener {
 public:
  // What the frame step needs of the stored lists: the title and the four fists, and the three
  // drum sounds that a press chooses among.
  static constexpr std::size_t kPictureCount = 5;
  static constexpr std::size_t kSoundCount = 3;

  // Made once the window's own settings have been read and its window opened: every component
  // made and given its stored settings, the links resolved, every component told that loading
  // is complete, then OnCreate. An error before OnCreate escapes (it ends the start-up); one
  // from FormCreate is shown in the error box and creation goes on. Each frame step writes its
  // line to `trace`, when there is one, and each drawn frame goes to every sink (the caller
  // owns them and finishes them).
  TForm1(const StoredObject& definition, ProgramPlatform& platform, TApplication& application,
         const CommandLine& options, FrameTrace* trace = nullptr,
         std::vector<FrameSink*> sinks = {});
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The components, in stored order (destroyed in reverse).
  TDXDraw DXDraw1;
  TDXImageList DXImageList1;
  TDXTimer DXTimer1;
  TDXInput DXInput1;
  TDXSound DXSound1;
  TDXWaveList DXWaveList1;

  SceneState scene;
  RandomGenerator random;

  void FormCreate();
  // Never inlined into the timer's handler, so that a profile (bench/callgrind-frame-step)
  // finds the frame step under its own name in every build type.
  [[gnu::noinline]] void DXTimer1Timer(TDXTimer& sender, std::int32_t LagCount);

  // The window has been shown: the client area's size, then the surface's set-up.
  void shown(int client_width, int client_height);
  std::uint64_t frame_steps() const { return frame_step_; }
  // The time on the sinks' clock after the steps so far: the time at which the run's sinks
  // are finished.
  std::uint32_t recording_time() const { return recording_time_after(frame_step_); }

  void application_activated() override;
  void application_deactivated() override;

 private:
  // The keyboard DXInput1 reads: the platform's, or with --press the scripted one.
  KeyboardDevice* keyboard_for_input(ProgramPlatform& platform, const CommandLine& options);
  // The sinks' clock, in milliseconds, once `steps` frame steps are done: the frame
  // timer's in a window; in a headless run, which steps as fast as it can, the time those steps
  // take in a window at 60 Hz (a 60th of a second each, rounded from the start).
  std::uint32_t recording_time_after(std::uint64_t steps) const;

  TApplication& application_;
  std::optional<std::uint32_t> seed_;  // the time of day when not chosen
  std::optional<std::uint64_t> frames_;
  FrameTrace* trace_;
  std::vector<FrameSink*> sinks_;
  const MillisecondClock& clock_;  // the frame timer's, which times the sinks' frames
  bool headless_;                  // then the frames are timed by the steps instead
  std::uint64_t frame_step_ = 0;
  // The real keyboard joined with the scripted Space key of --press; made for every run, read
  // only when steps are listed. DXInput1 keeps its address and first reads it at loading, in
  // the constructor's body, when every member exists, so it need not be made before DXInput1.
  ScriptedSpaceKeyboard scripted_keyboard_;
};

}  // namespace zarvel
