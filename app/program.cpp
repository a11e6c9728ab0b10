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
                         TForm1& form, std::ostream& errors)
      : screenshot_(screenshot), trace_(trace), form_(form), errors_(errors) {}
  void display_lost(std::string_view reason) noexcept override {
    try {
      errors_ << kApplicationTitle << ": " << with_full_stop(reason) << std::endl;
    } catch (...) {
    }
    save_run_files(screenshot_, trace_, form_, errors_);
  }

 private:
  std::optional<PngFile>& screenshot_;
  std::optional<FrameTrace>& trace_;
  TForm1& form_;
  std::ostream& errors_;
};

}  // namespace

int run_program(const CommandLine& options, ProgramPlatform& platform,
                std::string_view definition_text, std::ostream& errors) {
  // The run's files are made before anything else, so that a path that cannot be written ends
  // the program at once instead of after the whole run. Both outlive the form, which writes the
  // trace; they are finished at the end.
  std::optional<PngFile> screenshot;
  std::optional<FrameTrace> trace;
  try {
    if (options.screenshot) screenshot.emplace(*options.screenshot);
    if (options.trace) trace.emplace(*options.trace);
  } catch (const std::exception& error) {
    report_file_error(error, errors);
    return 1;
  }

  TApplication application(platform.error_box(), errors);
  application.Title = std::string(kApplicationTitle);

  std::unique_ptr<TForm1> form;
  try {
    const StoredObject definition = read_form_definition(definition_text);
    platform.open_window(window_settings_from(definition));
    form = std::make_unique<TForm1>(definition, platform, application, options,
                                    trace ? &*trace : nullptr);
  } catch (const std::exception& error) {
    form.reset();
    return start_up_error(error, platform, errors);
  }

  SaveFilesOnDisplayLoss on_display_loss(screenshot, trace, *form, errors);
  platform.set_display_loss_handler(&on_display_loss);

  // The first showing sets the surface up before the loop starts; its errors are shown and
  // the program runs on without a picture.
  const auto [width, height] = platform.show_window();
  try {
    form->shown(width, height);
  } catch (const std::exception& error) {
    application.show_exception(error);
  }

  MainWindowEvents window(*form);
  application.run(platform.events(), window);

  const int exit_code = save_run_files(screenshot, trace, *form, errors) ? 0 : 1;
  platform.set_display_loss_handler(nullptr);
  form.reset();
  return exit_code;
}

}  // namespace zarvel
