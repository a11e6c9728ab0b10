// The command line: with no arguments the program is exactly the original toy; the options
// choose the generator's seed and the pixel format, and drive it for tests and recordings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/step_ranges.h"
#include "pixels/frame_sink.h"
#include "pixels/pixel_format.h"
#include "pixels/scaling.h"

namespace zarvel {

// The largest frame step --frames and --press accept. The frame timer steps at most once every
// 2 ms, so this is more than a century of steps: no run reaches it, and every step number below
// it is far from overflowing.
inline constexpr std::uint64_t kMostFrameSteps = 2'000'000'000'000;
// The most items (single steps or ranges) a --press list may have; memory for the list grows
// with the items, so this bounds it whatever the list covers.
inline constexpr std::size_t kMostPressItems = 10'000;

// A file of the run made of its frames as shown (--screenshot, --record): the option that
// named it, and how its sink is made.
struct FrameOutput {
  std::string_view option;
  std::string path;
  // Makes the file; raises EOSError naming it and the reason when it cannot.
  std::unique_ptr<FrameSink> (*make)(std::string path);
};

struct CommandLine {
  enum class Action : std::uint8_t { Run, ShowHelp, ShowVersion };
  Action action = Action::Run;
  std::optional<std::uint32_t> seed;
  std::optional<PixelFormat> pixel_format;  // --bpp
  bool headless = false;
  int headless_width = 276;
  int headless_height = 90;
  bool size_given = false;       // --size, which needs --headless
  int scale = 1;                 // --scale N: each surface pixel shown as an N x N block
  bool automatic_scale = false;  // --scale auto
  bool scale_given = false;      // either: the scale the window last had is not used then
  bool fullscreen = false;
  std::optional<std::uint64_t> frames;
  std::vector<StepRange> press_steps;      // merged: ascending, no two ranges touching
  std::optional<std::string> trace;        // "-" for standard output
  std::vector<FrameOutput> frame_outputs;  // in the order given, each option at most once

  // The file an output option (--screenshot, --trace, --record) names, when it was given.
  std::optional<std::string> output(std::string_view option) const;
  const FrameOutput* frame_output(std::string_view option) const;
};

// The options that name a file of the run, in the options table's order: the order in which
// the files are made, and checked against each other.
std::vector<std::string_view> output_options();

// Gives an output option its file as the command line would ("--record", "r.gif"): for a
// CommandLine made without parsing (the tests').
void set_output(CommandLine& line, std::string_view option, std::string_view path);

// A bad command line; the message is one line naming the option.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// Raises CommandLineError when two of the run's files (--screenshot, --trace, --record) name
// the same file, by any path: through "./", "..", links, or /dev/stdout beside "--trace -"
// (a character device such as /dev/null takes any number). Reads the file system (what
// exists, where links lead), and writes nothing.
void check_distinct_outputs(const CommandLine& line);

// What --help prints: the usage, every option, the exit codes, where to report bugs.
// `window_memory_file` is where the window's choices are kept, as the target names it
// (settings_file_for_help); empty where they are not kept. `stop_requests` names what asks
// the run to end from outside (stop_requests_for_help); empty where there is none.
std::string help_text(std::string_view window_memory_file, std::string_view stop_requests);
// What --version prints: the name and version, then the copyright and the licence.
std::string version_text();
inline constexpr std::string_view kVersionLine = "zarvel 1.04";

}  // namespace zarvel
