// The command line: with no arguments the program is exactly the original toy; the options
// choose the generator's seed and the pixel format, and drive it for tests and recordings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pixels/pixel_format.h"

namespace zarvel {

struct CommandLine {
  enum class Action : std::uint8_t { Run, ShowHelp, ShowVersion };
  Action action = Action::Run;
  std::optional<std::uint32_t> seed;
  std::optional<PixelFormat> bits_per_pixel;
  bool headless = false;
  int headless_width = 276;
  int headless_height = 90;
  std::optional<std::uint64_t> frames;
  std::vector<std::uint64_t> press_steps;  // sorted, without repeats
  std::optional<std::string> screenshot;
  std::optional<std::string> trace;
};

// A bad command line; the message is one line naming the option.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

std::string help_text();
inline constexpr std::string_view kVersionLine = "zarvel 1.04";

}  // namespace zarvel
