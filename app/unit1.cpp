// The main window's making, its set-up handler and its frame step.
#include "app/unit1.h"

#include <algorithm>
#include <utility>

#include "base/errors.h"
#include "media/picture_record.h"
#include "pixels/picture_icon.h"

namespace zarvel {
namespace {

// Builds the main window from its stored definition, then does one frame step per timer call. The
// constructor gives the components their settings, checks list sizes and links, reports loading
// complete and only then lets FormCreate set up the scene. After that DXTimer1Timer carries the
// data: input may choose a sound, the scene is drawn with the same random generator, and the
// outcome goes to the sinks and the trace. The scripted keyboard, the headless clock and the frame
// limit all follow frame_step_.
const std::vector<StoredProperty>& properties_of(const StoredObject& form, std::string_view name) {
  return form.child(name).properties;
}

// A component link ("DXDraw = DXDraw1") must name the component it is resolved to.
void check_link(const StoredObject& form, std::string_view component, std::string_view property,
                std::string_view target) {
  const std::string linked = identifier_property(properties_of(form, component), property, "");
  if (linked != target) {
    throw EReadError(std::string(component) + "." + std::string(property) + " must be " +
                     std::string(target) + ", not '" + linked + "'");
  }
}

}  // namespace

WindowSettings window_settings_from(const StoredObject& form) {
  WindowSettings settings;
  settings.caption = string_property(form.properties, "Caption", "");
  settings.left = static_cast<int>(integer_property(form.properties, "Left", 0));
  settings.top = static_cast<int>(integer_property(form.properties, "Top", 0));
  settings.width = static_cast<int>(integer_property(form.properties, "Width", 0));
  settings.height = static_cast<int>(integer_property(form.properties, "Height", 0));
  return settings;
}

// Runs inside the constructor's initialiser list, before scripted_keyboard_ and the other private
// members exist. It may take that member's address but must not read it, and the options have to
// come in as a parameter because nothing of them is stored yet.
KeyboardDevice* TForm1::keyboard_for_input(ProgramPlatform& platform, const CommandLine& options) {
  return options.press_steps.empty() ? platform.keyboard() : &scripted_keyboard_;
}

TForm1::TForm1(const StoredObject& definition, ProgramPlatform& platform, TApplication& application,
               const CommandLine& options, FrameTrace* trace, std::vector<FrameSink*> sinks)
    : DXDraw1(platform.display(), platform.text_renderer(), kPixelsPerInch),
      DXTimer1(application, platform.clock()),
      DXInput1(properties_of(definition, "DXInput1"), keyboard_for_input(platform, options),
               platform.joystick(), platform.foreground()),
      DXSound1(platform.audio_output()),
      application_(application),
      seed_(options.seed),
      frames_(options.frames),
      trace_(trace),
      sinks_(std::move(sinks)),
      clock_(platform.clock()),
      headless_(options.headless),
      scripted_keyboard_(platform.keyboard(), options.press_steps, [this] { return frame_step_; }) {
  // The components' own settings, in stored order.
  DXDraw1.chosen_format = options.pixel_format;
  DXDraw1.load(properties_of(definition, "DXDraw1"));
  DXImageList1.load(properties_of(definition, "DXImageList1"), read_picture_record);
  DXTimer1.load(properties_of(definition, "DXTimer1"));
  DXSound1.load(properties_of(definition, "DXSound1"));
  DXWaveList1.load(properties_of(definition, "DXWaveList1"));
  // Must come before the icon is taken from Items(2) below. More pictures than needed are
  // accepted.
  if (DXImageList1.Count() < kPictureCount) {
    throw EReadError("DXImageList1 needs " + std::to_string(kPictureCount) + " pictures, not " +
                     std::to_string(DXImageList1.Count()));
  }
  // With three sounds present, RandomBelow(3) in the frame step gives 0, 1 or 2, each a valid
  // index here.
  if (DXWaveList1.Count() < kSoundCount) {
    throw EReadError("DXWaveList1 needs " + std::to_string(kSoundCount) + " sounds, not " +
                     std::to_string(DXWaveList1.Count()));
  }

  // The links, once the definition has been read.
  check_link(definition, "DXImageList1", "DXDraw", "DXDraw1");
  check_link(definition, "DXWaveList1", "DXSound", "DXSound1");
  DXImageList1.link(DXDraw1);
  DXWaveList1.link(DXSound1);
  DXTimer1.OnTimer = [this](TDXTimer& sender, std::int32_t lag_count) {
    DXTimer1Timer(sender, lag_count);
  };
  platform.set_window_icon(icon_from_picture(DXImageList1.Items(2).picture));

  // Loading complete, the components in stored order.
  DXDraw1.loaded();
  DXTimer1.loaded();
  DXInput1.loaded();
  DXSound1.loaded();
  // A constructor that throws never runs ~TForm1, so an error escaping after this line would leave
  // the application holding a listener that is gone. Steps that may throw belong above it or
  // inside the try.
  application.add_activation_listener(*this);

  // OnCreate: an error here is shown and the creation goes on.
  try {
    FormCreate();
  } catch (const std::exception& error) {
    application.show_exception(error);
  }
}

TForm1::~TForm1() {
  application_.remove_activation_listener(*this);
  // The window's system window goes first, and with it the surface.
  DXDraw1.Finalize();
}

void TForm1::FormCreate() {
  // value_or evaluates its argument either way, so the clock is read even when a seed was chosen
  // and the reading is then dropped.
  set_up_scene(scene, DXImageList1, DXDraw1, random,
               seed_.value_or(milliseconds_since_midnight_utc()));
}

void TForm1::shown(int client_width, int client_height) {
  DXDraw1.set_control_size(client_width, client_height);
  DXDraw1.window_shown();
}

void TForm1::DXTimer1Timer(TDXTimer&, std::int32_t) {
  // Counted before the input is read, so the first step is number 1 and the scripted keyboard sees
  // the number of the step in progress.
  ++frame_step_;
  DXInput1.Update();
  std::optional<int> sound;
  if (DXInput1.States.contains(InputState::Button1)) {
    // Drawn only on a press, and before the scene's own draws. With a fixed seed, a press
    // therefore shifts every later random number, and moving this line would change the run.
    const std::int32_t index = random.RandomBelow(static_cast<std::int32_t>(kSoundCount));
    sound = index;
    DXWaveList1.Items(static_cast<std::size_t>(index)).Play(WaitMode::NoWait);
    DXInput1.States.remove(InputState::Button1);
  }

  FrameRecord record;
  record.step = frame_step_;
  record.sound = sound;
  // When drawing is not possible the scene is left untouched, but the step still counts and still
  // gets its trace record.
  if (DXDraw1.CanDraw()) {
    const TitleFrame frame = draw_scene_frame(scene, DXDraw1, DXImageList1, random);
    record.drawn = true;
    record.phase = frame.phase;
    record.alpha = frame.alpha;
    // Points into the live scene rather than at a copy, so it describes this step only until the
    // next one is drawn.
    record.fists = &scene.Fists;
    if (const TDirectDrawSurface* back = DXDraw1.Surface(); back != nullptr && !sinks_.empty()) {
      // Drawn in this step, so shown from the end of the steps before.
      const std::uint32_t shown_from = recording_time_after(frame_step_ - 1);
      // Taken once before the loop, with frame_taken called after it, so that every sink is given
      // the same changes.
      const Damage changed = DXDraw1.changes_since_taken();
      for (FrameSink* sink : sinks_) {
        sink->add_frame(back->pixels(), shown_from, DXDraw1.shown_scale(), changed);
      }
      DXDraw1.frame_taken();
    }
  }
  record.width = DXDraw1.SurfaceWidth();
  record.height = DXDraw1.SurfaceHeight();
  if (trace_) trace_->write(record);
  // A file of the run that can take no more ends the run at once: the rest would be lost.
  const bool file_failed = (trace_ != nullptr && trace_->failed()) ||
                           std::any_of(sinks_.begin(), sinks_.end(),
                                       [](const FrameSink* sink) { return sink->failed(); });
  // Tested after the step's work: with a limit of 3, the third step is drawn and traced before the
  // run ends.
  if (file_failed || (frames_ && frame_step_ >= *frames_)) application_.terminate();
}

// The headless time is rounded from the whole step count, so errors do not add up: steps 1, 2 and
// 3 give 17, 33 and 50 ms, and step 60 gives exactly 1000. In a window the step count is ignored.
std::uint32_t TForm1::recording_time_after(std::uint64_t steps) const {
  constexpr std::uint64_t kHeadlessStepsPerSecond = 60;
  if (!headless_) return clock_.now();
  // Only differences count: the 32 bits may wrap, as the frame timer's clock does.
  return static_cast<std::uint32_t>((steps * 1000 + kHeadlessStepsPerSecond / 2) /
                                    kHeadlessStepsPerSecond);
}

void TForm1::application_activated() { DXSound1.set_main_window_focus(WindowFocus::Focused); }
void TForm1::application_deactivated() {
  DXSound1.set_main_window_focus(WindowFocus::Unfocused);
  DXInput1.main_window_sent_behind();
}

}  // namespace zarvel
