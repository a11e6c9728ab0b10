// zarvel: eight fists bounce, the title floats, Space plays a drum.
#include <iostream>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/form1_definition.h"
#include "app/program.h"
#include "base/errors.h"
#include "platform/sdl/sdl_program_platform.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  using namespace zarvel;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine options;
  try {
    options = parse_command_line(arguments);
  } catch (const CommandLineError& error) {
    std::cerr << kProgramName << ": " << error.what() << '\n';
    return 2;
  }
  if (options.action == CommandLine::Action::ShowHelp) {
    std::cout << help_text();
    return 0;
  }
  if (options.action == CommandLine::Action::ShowVersion) {
    std::cout << version_text();
    return 0;
  }
  try {
    const auto platform =
        make_sdl_program_platform(options.headless ? DisplayMode::Headless : DisplayMode::Window,
                                  {options.headless_width, options.headless_height,
                                   options.automatic_scale ? 1 : options.scale},
                                  kDesktopName);
    return run_program(options, *platform, form1_definition(), std::cerr);
  } catch (const std::exception& error) {
    std::cerr << start_up_error_line(error.what()) << '\n';
    return 1;
  }
}
