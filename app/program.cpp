// Start-up, run and shut-down.
#include "app/program.h"

#include <memory>
#include <optional>
#include <ostream>

#include "app/frame_trace.h"
#include "app/unit1.h"
#include "base/errors.h"
#include "pixels/png_file.h"
#include "shell/form_definition_reader.h"

namespace zarvel {
namespace {

// The window's messages that are not the application's own go to the drawing surface.
class MainWindowEvents final : public WindowEventHandler {
 public:
  explicit MainWindowEvents(TForm1& form) : form_(form) {}
  void handle(const WindowEvent& event) override {
    switch (event.kind) {
      case WindowEventKind::Resized:
        form_.DXDraw1.set_control_size(event.width, event.height);
        break;
      case WindowEventKind::Exposed:
        form_.DXDraw1.repaint();
        break;
      default:
        break;  // minimising keeps the size; moves show at the next present
    }
  }

 private:
  TForm1& form_;
};

std::string_view class_name_of(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->class_name();
  return "Exception";
}

// A file of the run that cannot be written: one line, no box, exit code 1.
void report_file_error(const std::exception& error, std::ostream& errors) {
  errors << kApplicationTitle << ": " << with_full_stop(error.what()) << std::endl;
}

// The half-made window is gone by now; the box names the class and the message.
int start_up_error(const std::exception& error, ProgramPlatform& platform, std::ostream& errors) {
  const std::string text = std::string(class_name_of(error)) + ": " + with_full_stop(error.what());
  errors << kStartUpErrorCaption << ": " << text << std::endl;
  platform.error_box().show(kStartUpErrorCaption, text);
  return 1;
}

// The run's files at its end: the last drawn frame as a PNG and the trace closed. Each is
// finished and reported on its own, so one failing never hides the other, and then let go, so
// that a second call does nothing. Returns false, after a line on `errors` for each, when one of
// them could not be written.
bool save_run_files(std::optional<PngFile>& screenshot, std::optional<FrameTrace>& trace,
                    TForm1& form, std::ostream& errors) {
  bool saved = true;
  if (screenshot) {
    try {
      if (const TDirectDrawSurface* back = form.DXDraw1.Surface()) {
        screenshot->write(back->pixels());
      } else {
        screenshot->discard();
        throw EOSError("No frame was drawn, so there is no screenshot for " + screenshot->path());
      }
    } catch (const std::exception& error) {
      report_file_error(error, errors);
      saved = false;
    }
    screenshot.reset();
  }
  if (trace) {
    try {
      trace->close();
    } catch (const std::exception& error) {
      report_file_error(error, errors);
      saved = false;
    }
  }
  return saved;
}

// A lost display ends the run where it stands: the reason, then the files as at a normal end.
class SaveFilesOnDisplayLoss final : public DisplayLossHandler {
 public:
  SaveFilesOnDisplayLoss(std::optional<PngFile>& screenshot, std::optional<FrameTrace>& trace,
                         const std::unique_ptr<TForm1>& form, std::ostream& errors)
      : screenshot_(screenshot), trace_(trace), form_(form), errors_(errors) {}
  void display_lost(std::string_view reason) noexcept override {
    try {
      errors_ << kApplicationTitle << ": " << with_full_stop(reason) << std::endl;
    } catch (...) {
    }
    if (form_) save_run_files(screenshot_, trace_, *form_, errors_);
  }

 private:
  std::optional<PngFile>& screenshot_;
  std::optional<FrameTrace>& trace_;
  const std::unique_ptr<TForm1>& form_;
  std::ostream& errors_;
};

// One run of the program from its start-up to its exit code, kept together so that the
// platform can hold it while it drives the message loop (the browser does, between its
// animation frames, long after run_program's own frame is gone).
class ProgramRun final : public MessageLoop {
 public:
  ProgramRun(ProgramPlatform& platform, std::ostream& errors)
      : platform_(platform),
        errors_(errors),
        application_(platform.error_box(), errors),
        on_display_loss_(screenshot_, trace_, form_, errors) {
    application_.Title = std::string(kApplicationTitle);
  }

  // Everything up to the first showing. An exit code when that ended the program already.
  std::optional<int> start(const CommandLine& options, std::string_view definition_text) {
    // The run's files are made before anything else, so that a path that cannot be written
    // ends the program at once instead of after the whole run. Both outlive the form, which
    // writes the trace; they are finished at the end.
    try {
      if (options.screenshot) screenshot_.emplace(*options.screenshot);
      if (options.trace) trace_.emplace(*options.trace);
    } catch (const std::exception& error) {
      report_file_error(error, errors_);
      return 1;
    }

    try {
      const StoredObject definition = read_form_definition(definition_text);
      platform_.open_window(window_settings_from(definition));
      form_ = std::make_unique<TForm1>(definition, platform_, application_, options,
                                       trace_ ? &*trace_ : nullptr);
    } catch (const std::exception& error) {
      form_.reset();
      return start_up_error(error, platform_, errors_);
    }
    platform_.set_display_loss_handler(&on_display_loss_);

    // The first showing sets the surface up before the loop starts; its errors are shown and
    // the program runs on without a picture.
    const auto [width, height] = platform_.show_window();
    try {
      form_->shown(width, height);
    } catch (const std::exception& error) {
      application_.show_exception(error);
    }
    window_.emplace(*form_);
    return std::nullopt;
  }

  void run() override { application_.run(platform_.events(), *window_); }
  void turn() override { application_.turn(platform_.events(), *window_); }
  bool ended() const override { return application_.terminated(); }

  int finish() override {
    const int exit_code = save_run_files(screenshot_, trace_, *form_, errors_) ? 0 : 1;
    platform_.set_display_loss_handler(nullptr);
    window_.reset();
    form_.reset();
    return exit_code;
  }

 private:
  ProgramPlatform& platform_;
  std::ostream& errors_;
  std::optional<PngFile> screenshot_;
  std::optional<FrameTrace> trace_;
  TApplication application_;
  std::unique_ptr<TForm1> form_;
  SaveFilesOnDisplayLoss on_display_loss_;
  std::optional<MainWindowEvents> window_;
};

}  // namespace

int run_program(const CommandLine& options, ProgramPlatform& platform,
                std::string_view definition_text, std::ostream& errors) {
  auto run = std::make_unique<ProgramRun>(platform, errors);
  if (const std::optional<int> ended = run->start(options, definition_text)) return *ended;
  return platform.run_message_loop(std::move(run));
}

}  // namespace zarvel
