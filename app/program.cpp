// Start-up, run and shut-down.
#include "app/program.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/frame_trace.h"
#include "app/picture_saver.h"
#include "app/unit1.h"
#include "app/window_memory.h"
#include "base/errors.h"
#include "base/text_output.h"
#include "definition/form_definition_reader.h"
#include "pixels/frame_sink.h"

namespace zarvel {
namespace {

// A file that cannot be written: one line, no box (a file of the run also gives exit code 1).
void report_file_error(const std::exception& error, TextOutput& errors) {
  errors << kProgramName << ": " << with_full_stop(error.what()) << '\n';
}

// PrintScreen or F12: the last drawn frame, as --screenshot saves it, in a new file of the
// pictures folder, whose path goes to the output once written. The frame is copied here and
// written on the saver's own thread, so that no file (nor a burst of presses) holds the
// animation up. A failure is one line on the errors, and the toy goes on (a box would stop it
// for a picture).
void save_window_picture(TForm1& form, PictureSaver& saver, TextOutput& errors) {
  const TDirectDrawSurface* back = form.DXDraw1.Surface();
  if (back == nullptr) {
    errors << kProgramName << ": No frame was drawn, so there is no picture to save." << '\n';
    return;
  }
  saver.save(back->pixels(), form.DXDraw1.shown_scale(), std::time(nullptr));
}

// The platform's events as the message loop takes them, with the saved pictures reported
// between them: each turn polls, so a path is printed within a frame of its file being
// written; and while a save is under way the loop never sleeps long, even with nothing due.
class EventsReportingPictures final : public EventSource {
 public:
  EventsReportingPictures(EventSource& events, PictureSaver& saver)
      : events_(events), saver_(saver) {}
  std::optional<WindowEvent> poll() override {
    saver_.report();
    return events_.poll();
  }
  std::optional<WindowEvent> wait(std::optional<std::uint32_t> timeout_ms) override {
    if (saver_.busy()) timeout_ms = std::min(timeout_ms.value_or(kReportEveryMs), kReportEveryMs);
    return events_.wait(timeout_ms);
  }

 private:
  static constexpr std::uint32_t kReportEveryMs = 50;
  EventSource& events_;
  PictureSaver& saver_;
};

// The window's messages that are not the application's own go to the drawing surface.
class MainWindowEvents final : public WindowEventHandler {
 public:
  MainWindowEvents(TForm1& form, PictureSaver& pictures, TextOutput& errors)
      : form_(form), pictures_(pictures), errors_(errors) {}
  void handle(const WindowEvent& event) override {
    switch (event.kind) {
      case WindowEventKind::Resized:
        form_.DXDraw1.set_control_size(event.width, event.height);
        break;
      case WindowEventKind::Exposed:
        form_.DXDraw1.repaint();
        break;
      case WindowEventKind::PictureRequested:
        save_window_picture(form_, pictures_, errors_);
        break;
      default:
        break;  // minimising keeps the size; moves show at the next present
    }
  }

 private:
  TForm1& form_;
  PictureSaver& pictures_;
  TextOutput& errors_;
};

std::string_view class_name_of(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->class_name();
  return "Exception";
}

// The half-made window is gone by now. The box names the exception's class and the message;
// standard error, which a user reads in a terminal, says only what went wrong.
int start_up_error(const std::exception& error, ProgramPlatform& platform, TextOutput& errors) {
  const std::string message = with_full_stop(error.what());
  errors << start_up_error_line(message) << '\n';
  platform.error_box().show(kStartUpErrorCaption,
                            std::string(class_name_of(error)) + ": " + message);
  return 1;
}

// The files a run writes, made before anything else in the options' order, so that a path
// that cannot be written ends the program at once instead of after the whole run. They outlive
// the form, which writes the trace and hands the frames to the sinks; they are finished at the
// end.
struct RunFiles {
  std::optional<FrameTrace> trace;
  std::vector<std::unique_ptr<FrameSink>> sinks;  // the files made of frames

  void make(const CommandLine& options) {
    for (const std::string_view option : output_options()) {
      if (option == "--trace") {
        if (options.trace) trace.emplace(*options.trace);
      } else if (const FrameOutput* output = options.frame_output(option)) {
        sinks.push_back(output->make(output->path));
      }
    }
  }
  std::vector<FrameSink*> sinks_for_the_form() const {
    std::vector<FrameSink*> held;
    for (const std::unique_ptr<FrameSink>& sink : sinks) held.push_back(sink.get());
    return held;
  }
};

// The run's files at its end: each sink finished with the frame on show (at the scale it was
// shown at), then the trace closed. Each is finished and reported on its own, so one failing
// never hides the others; they are kept, since the form holds them until it goes, and
// finishing them again does nothing. Returns false, after a line on `errors` for each, when one
// of them could not be written.
bool save_run_files(RunFiles& files, TForm1& form, TextOutput& errors) {
  bool saved = true;
  const auto close = [&](auto&& how) {
    try {
      how();
    } catch (const std::exception& error) {
      report_file_error(error, errors);
      saved = false;
    }
  };
  const TDirectDrawSurface* back = form.DXDraw1.Surface();
  const ShownFrame last{back != nullptr ? &back->pixels() : nullptr, form.DXDraw1.shown_scale()};
  for (const std::unique_ptr<FrameSink>& sink : files.sinks) {
    close([&] { sink->finish(form.recording_time(), last); });
  }
  if (files.trace) close([&] { files.trace->close(); });
  return saved;
}

// A lost display ends the run where it stands: the reason, then the files as at a normal end.
class SaveFilesOnDisplayLoss final : public DisplayLossHandler {
 public:
  SaveFilesOnDisplayLoss(RunFiles& files, const std::unique_ptr<TForm1>& form,
                         PictureSaver& pictures, TextOutput& errors)
      : files_(files), form_(form), pictures_(pictures), errors_(errors) {}
  void display_lost(std::string_view reason) noexcept override {
    try {
      errors_ << kProgramName << ": " << with_full_stop(reason) << '\n';
    } catch (...) {
    }
    try {
      pictures_.finish();
    } catch (...) {
    }
    // The scale of the last shown frame is a number the surface keeps: no display is asked.
    if (form_) save_run_files(files_, *form_, errors_);
  }

 private:
  RunFiles& files_;
  const std::unique_ptr<TForm1>& form_;
  PictureSaver& pictures_;
  TextOutput& errors_;
};

// The window's scale and fullscreen between runs: what the file held at the start, and what
// the window had once shown. At the end only what the user changed during the run is written
// back, so that --scale and --fullscreen, which win over the file for one run, never replace
// what it holds.
class RememberedWindow {
 public:
  // Nothing to remember without a settings folder (a headless run, a browser page).
  void read(const std::optional<std::filesystem::path>& folder, TextOutput& errors) {
    if (!folder) return;
    file_ = *folder / kWindowMemoryFileName;
    stored_ = read_window_memory(*file_, errors);
  }

  // The window's settings for this run: the command line's where it says, else the file's.
  void apply(const CommandLine& options, WindowSettings& settings) const {
    settings.scale = options.scale;
    settings.automatic_scale = options.automatic_scale;
    settings.fullscreen = options.fullscreen;
    if (!stored_) return;
    if (!options.scale_given) settings.scale = stored_->scale;
    if (!options.fullscreen) settings.fullscreen = stored_->fullscreen;
  }

  void shown(std::optional<WindowChoice> choice) { at_start_ = choice; }

  // Writes what the user changed since the showing, if anything; a failure is one line and
  // changes nothing else about the end.
  void save(std::optional<WindowChoice> now, TextOutput& errors) {
    if (!file_ || !at_start_ || !now) return;
    const WindowChoice before = stored_.value_or(WindowChoice{});
    WindowChoice kept = before;
    if (now->scale != at_start_->scale) kept.scale = now->scale;
    if (now->fullscreen != at_start_->fullscreen) kept.fullscreen = now->fullscreen;
    at_start_.reset();
    if (kept == before) return;
    try {
      write_window_memory(*file_, kept);
    } catch (const std::exception& error) {
      report_file_error(error, errors);
    }
  }

 private:
  std::optional<std::filesystem::path> file_;
  std::optional<WindowChoice> stored_;
  std::optional<WindowChoice> at_start_;
};

// One run of the program from its start-up to its exit code, kept together so that the
// platform can hold it while it drives the message loop (the browser does, between its
// animation frames, long after run_program's own frame is gone).
class ProgramRun final : public MessageLoop {
 public:
  ProgramRun(ProgramPlatform& platform, TextOutput& errors, TextOutput& output)
      : platform_(platform),
        errors_(errors),
        pictures_(output, errors, pictures_folder_writer(platform)),
        application_(platform.error_box(), errors),
        on_display_loss_(files_, form_, pictures_, errors) {
    application_.Title = std::string(kApplicationTitle);
    application_.ProgramName = std::string(kProgramName);
  }

  // Everything up to the first showing. An exit code when that ended the program already.
  std::optional<int> start(const CommandLine& options, std::string_view definition_text) {
    try {
      files_.make(options);
    } catch (const std::exception& error) {
      report_file_error(error, errors_);
      return 1;
    }

    try {
      const StoredObject definition = read_form_definition(definition_text);
      WindowSettings settings = window_settings_from(definition);
      settings.desktop_name = std::string(kDesktopName);
      if (!options.headless) remembered_.read(platform_.settings_folder(), errors_);
      remembered_.apply(options, settings);
      platform_.open_window(settings);
      form_ = std::make_unique<TForm1>(definition, platform_, application_, options,
                                       files_.trace ? &*files_.trace : nullptr,
                                       files_.sinks_for_the_form());
    } catch (const std::exception& error) {
      form_.reset();
      return start_up_error(error, platform_, errors_);
    }
    platform_.set_display_loss_handler(&on_display_loss_);

    // The first showing sets the surface up before the loop starts; its errors are shown and
    // the program runs on without a picture.
    const auto [width, height] = platform_.show_window();
    remembered_.shown(platform_.window_choice());
    try {
      form_->shown(width, height);
    } catch (const std::exception& error) {
      application_.show_exception(error);
    }
    window_.emplace(*form_, pictures_, errors_);
    events_.emplace(platform_.events(), pictures_);
    return std::nullopt;
  }

  void run() override { application_.run(*events_, *window_); }
  void turn() override { application_.turn(*events_, *window_); }
  bool ended() const override { return application_.terminated(); }

  int finish() override {
    // The pictures of the last presses are written before the run's own files.
    pictures_.finish();
    const int exit_code = save_run_files(files_, *form_, errors_) ? 0 : 1;
    remembered_.save(platform_.window_choice(), errors_);
    platform_.set_display_loss_handler(nullptr);
    window_.reset();
    form_.reset();
    return exit_code;
  }

 private:
  ProgramPlatform& platform_;
  TextOutput& errors_;
  RunFiles files_;
  PictureSaver pictures_;
  RememberedWindow remembered_;
  TApplication application_;
  std::unique_ptr<TForm1> form_;
  SaveFilesOnDisplayLoss on_display_loss_;
  std::optional<MainWindowEvents> window_;
  std::optional<EventsReportingPictures> events_;
};

}  // namespace

std::string start_up_error_line(std::string_view message) {
  return std::string(kProgramName) + ": " + with_full_stop(message);
}

int run_program(const CommandLine& options, ProgramPlatform& platform,
                std::string_view definition_text, TextOutput& errors, TextOutput& output) {
  auto run = std::make_unique<ProgramRun>(platform, errors, output);
  if (const std::optional<int> ended = run->start(options, definition_text)) return *ended;
  return platform.run_message_loop(std::move(run));
}

}  // namespace zarvel
