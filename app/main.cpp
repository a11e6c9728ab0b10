// zarvel: eight fists bounce, the title floats, Space plays a drum.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/form1_definition.h"
#include "app/program.h"
#include "app/window_memory.h"
#include "base/errors.h"
#include "base/text_output.h"
#include "platform/program_platform.h"
#include "shell/application.h"

namespace {

// --help and --version: the text on standard output, or exit code 1 and one line saying why
// it could not be written (a full disk, a closed pipe).
int print(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  const int error = errno != 0 ? errno : EIO;
  zarvel::standard_error() << zarvel::kProgramName
                           << ": Cannot write standard output: " << std::strerror(error) << ".\n";
  return 1;
}

// Standard input, output and error that were closed when the program started are given a
// stand-in that takes no writes: otherwise the first file the program opens would get the
// number, and what is meant for standard output (--trace -) would land in it. Writing to the
// stand-in fails as writing to a closed one does.
void hold_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int stand_in = ::open("/dev/null", O_RDONLY);
    if (stand_in >= 0 && stand_in != descriptor) ::close(stand_in);  // the lower ones are open
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarvel;
  // A closed pipe and a file-size limit are write errors like any other: the write that meets
  // them fails (EPIPE, EFBIG), and the run ends with its one line, instead of the signal
  // killing the process with its files half-written.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  hold_standard_streams();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The options and the platform live outside main()'s frame: a platform whose message loop
  // runs on after main() is left (a page's, in the browser's animation frames) leaves it by
  // unwinding, which must not destroy what the loop still uses. On every other path the
  // platform goes before main() returns.
  static CommandLine options;
  static std::unique_ptr<ProgramPlatform> platform;
  try {
    options = parse_command_line(arguments);
    if (options.action == CommandLine::Action::Run) check_distinct_outputs(options);
  } catch (const CommandLineError& error) {
    standard_error() << kProgramName << ": " << error.what() << '\n';
    return 2;
  }
  if (options.action == CommandLine::Action::ShowHelp) {
    return print(help_text(settings_file_for_help(kDesktopName, kWindowMemoryFileName),
                           stop_requests_for_help()));
  }
  if (options.action == CommandLine::Action::ShowVersion) return print(version_text());
  try {
    platform =
        make_program_platform(options.headless ? DisplayMode::Headless : DisplayMode::Window,
                              {options.headless_width, options.headless_height}, kDesktopName);
    const int exit_code = run_program(options, *platform, form1_definition(), standard_error());
    platform.reset();
    return exit_code;
  } catch (const std::exception& error) {
    platform.reset();
    standard_error() << start_up_error_line(error.what()) << '\n';
    return 1;
  }
}
