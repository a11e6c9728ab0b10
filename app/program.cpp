// Start-up, run and shut-down.
#include "app/program.h"

#include <memory>
#include <ostream>

#include "shell/form_definition_reader.h"
#include "app/unit1.h"
#include "base/errors.h"
#include "pixels/png_file.h"

namespace zarvel {
namespace {

// The window's messages that are not the application's own go to the drawing surface.
class MainWindowEvents final : public WindowEventHandler {
 public:
  explicit MainWindowEvents(TForm1& form) : form_(form) {}
  void handle(const WindowEvent& event) override {
    switch (event.kind) {
      case WindowEventKind::Resized: form_.DXDraw1.set_control_size(event.width, event.height); break;
      case WindowEventKind::Exposed: form_.DXDraw1.repaint(); break;
      default: break;  // minimising keeps the size; moves show at the next present
    }
  }

 private:
  TForm1& form_;
};

std::string_view class_name_of(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->class_name();
  return "Exception";
}

// The half-made window is gone by now; the box names the class and the message.
int start_up_error(const std::exception& error, ProgramPlatform& platform, std::ostream& errors) {
  const std::string text = std::string(class_name_of(error)) + ": " + with_full_stop(error.what());
  errors << kStartUpErrorCaption << ": " << text << std::endl;
  platform.error_box().show(kStartUpErrorCaption, text);
  return 1;
}

}  // namespace

int run_program(const CommandLine& options, ProgramPlatform& platform,
                std::string_view definition_text, std::ostream& errors) {
  TApplication application(platform.error_box(), errors);
  application.Title = std::string(kApplicationTitle);

  std::unique_ptr<TForm1> form;
  try {
    const StoredObject definition = read_form_definition(definition_text);
    platform.open_window(window_settings_from(definition));
    form = std::make_unique<TForm1>(definition, platform, application, options);
  } catch (const std::exception& error) {
    form.reset();
    return start_up_error(error, platform, errors);
  }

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

  int exit_code = 0;
  try {
    if (options.screenshot) {
      if (const TDirectDrawSurface* back = form->DXDraw1.Surface()) {
        write_png(*options.screenshot, back->pixels());
      } else {
        throw EOSError("No frame was drawn, so there is no screenshot for " + *options.screenshot);
      }
    }
    form->finish_trace();
  } catch (const std::exception& error) {
    errors << kApplicationTitle << ": " << with_full_stop(error.what()) << std::endl;
    exit_code = 1;
  }
  form.reset();
  return exit_code;
}

}  // namespace zarvel
