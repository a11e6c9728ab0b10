// libFuzzer target for the command line: the bytes are the arguments, split at each zero byte.
// Any of them must either give options within their limits or raise CommandLineError with one
// short line naming the option; anything else (a crash, another exception, a message that
// breaks the line or grows with the input) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "platform/window_settings.h"

namespace {

// The longest message a bad command line may give: a quoted value is cut to 40 characters.
constexpr std::size_t kLongestMessage = 200;

bool is_one_short_line(std::string_view message) {
  if (message.empty() || message.size() > kLongestMessage) return false;
  for (const char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool within_limits(const zarvel::CommandLine& line) {
  if (line.scale < 1 || line.scale > zarvel::kLargestScale) return false;
  if (line.headless_width < 1 || line.headless_height < 1) return false;
  if (line.headless_width * line.scale > zarvel::kLargestSurfaceSide ||
      line.headless_height * line.scale > zarvel::kLargestSurfaceSide) {
    return false;
  }
  if (line.frames && (*line.frames < 1 || *line.frames > zarvel::kMostFrameSteps)) return false;
  if (line.press_steps.size() > zarvel::kMostPressItems) return false;
  for (std::size_t i = 0; i < line.press_steps.size(); ++i) {
    const zarvel::StepRange& range = line.press_steps[i];
    if (range.first < 1 || range.last < range.first || range.last > zarvel::kMostFrameSteps) {
      return false;
    }
    // Merged: ascending, with a gap between any two.
    if (i > 0 && range.first <= line.press_steps[i - 1].last + 1) return false;
  }
  for (const std::string_view option : zarvel::output_options()) {
    const std::optional<std::string> file = line.output(option);
    if (file && file->empty()) return false;
  }
  return !(line.fullscreen && line.headless);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  if (!bytes.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t zero = bytes.find('\0', start);
      arguments.push_back(
          bytes.substr(start, zero == std::string_view::npos ? zero : zero - start));
      if (zero == std::string_view::npos) break;
      start = zero + 1;
    }
  }
  try {
    const zarvel::CommandLine line = zarvel::parse_command_line(arguments);
    if (!within_limits(line)) __builtin_trap();
  } catch (const zarvel::CommandLineError& error) {
    if (!is_one_short_line(error.what())) __builtin_trap();
  }
  return 0;
}
