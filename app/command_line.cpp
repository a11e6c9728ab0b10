// Parsing and checking the options; every mistake is reported before anything starts.
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

#include "platform/window_settings.h"

namespace zarvel {
namespace {

template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// A frame-step number from 1 to kMostFrameSteps.
std::optional<std::uint64_t> parse_step(std::string_view text) {
  const auto step = parse_number<std::uint64_t>(text);
  if (!step || *step < 1 || *step > kMostFrameSteps) return std::nullopt;
  return step;
}

// Text from the command line as it may appear in a one-line message: control characters shown
// as '?', and a long text cut short, so that no value can make the message long or break it.
std::string printable(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string shown(text.substr(0, kLongest));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (text.size() > kLongest) shown += "...";
  return shown;
}

std::string quoted(std::string_view text) { return "'" + printable(text) + "'"; }

[[noreturn]] void bad(std::string_view option, std::string_view why) {
  throw CommandLineError(printable(option) + ": " + std::string(why));
}

PixelFormat parse_bpp(std::string_view value) {
  if (value == "8") return PixelFormat::Indexed8;
  if (value == "15") return PixelFormat::Rgb555;
  if (value == "16") return PixelFormat::Rgb565;
  if (value == "24") return PixelFormat::Rgb888;
  if (value == "32") return PixelFormat::Xrgb8888;
  bad("--bpp", "expected 8, 15, 16, 24 or 32, not " + quoted(value));
}

void parse_size(std::string_view value, CommandLine& line) {
  const std::size_t x = value.find('x');
  const auto width =
      x == std::string_view::npos ? std::nullopt : parse_number<int>(value.substr(0, x));
  const auto height =
      x == std::string_view::npos ? std::nullopt : parse_number<int>(value.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSurfaceSide ||
      *height > kLargestSurfaceSide) {
    bad("--size", "expected WIDTHxHEIGHT, each 1 to " + std::to_string(kLargestSurfaceSide) +
                      ", not " + quoted(value));
  }
  line.headless_width = *width;
  line.headless_height = *height;
}

// "3,10-12,40": single steps and inclusive ranges, numbered from 1, in any order.
std::vector<StepRange> parse_press(std::string_view value) {
  const std::size_t items =
      static_cast<std::size_t>(std::count(value.begin(), value.end(), ',')) + 1;
  if (items > kMostPressItems) {
    bad("--press",
        "at most " + std::to_string(kMostPressItems) + " items, not " + std::to_string(items));
  }
  std::vector<StepRange> ranges;
  ranges.reserve(items);
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string_view item = value.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    const auto first = parse_step(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : parse_step(item.substr(dash + 1));
    if (!first || !last || *last < *first) {
      // An empty item says little by itself: the whole list shows where it is.
      bad("--press", "expected frame steps like 5,10-20, each from 1 to " +
                         std::to_string(kMostFrameSteps) + ", not " +
                         quoted(item.empty() ? value : item));
    }
    ranges.push_back({*first, *last});
    start = comma + 1;
  }
  return merged_step_ranges(std::move(ranges));
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::set<std::string_view> seen;
  bool size_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    std::optional<std::string_view> inline_value;
    if (const std::size_t equals = option.find('=');
        option.starts_with("--") && equals != std::string_view::npos) {
      inline_value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    const auto value = [&]() -> std::string_view {
      if (inline_value) return *inline_value;
      if (i + 1 >= arguments.size()) bad(option, "needs a value");
      return arguments[++i];
    };
    const bool takes_value = option == "--seed" || option == "--bpp" || option == "--size" ||
                             option == "--frames" || option == "--press" ||
                             option == "--screenshot" || option == "--trace";
    const bool flag =
        option == "--help" || option == "-h" || option == "--version" || option == "--headless";
    if (!takes_value && !flag) {
      if (option.starts_with("-")) bad(option, "unknown option (see --help)");
      bad(option, "unexpected argument (see --help)");
    }
    if (flag && inline_value) bad(option, "takes no value");
    if (!seen.insert(option).second) bad(option, "given more than once");

    if (option == "--help" || option == "-h") {
      line.action = CommandLine::Action::ShowHelp;
    } else if (option == "--version") {
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::ShowVersion;
    } else if (option == "--headless") {
      line.headless = true;
    } else if (option == "--seed") {
      const std::string_view text = value();
      const auto seed = parse_number<std::uint32_t>(text);
      if (!seed) bad(option, "expected a number from 0 to 4294967295, not " + quoted(text));
      line.seed = *seed;
    } else if (option == "--bpp") {
      line.bits_per_pixel = parse_bpp(value());
    } else if (option == "--size") {
      parse_size(value(), line);
      size_given = true;
    } else if (option == "--frames") {
      const std::string_view text = value();
      const auto frames = parse_step(text);
      if (!frames) {
        bad(option, "expected a number of frame steps from 1 to " +
                        std::to_string(kMostFrameSteps) + ", not " + quoted(text));
      }
      line.frames = *frames;
    } else if (option == "--press") {
      line.press_steps = parse_press(value());
    } else if (option == "--screenshot") {
      const std::string_view path = value();
      if (path.empty()) bad(option, "needs a file name");
      line.screenshot = std::string(path);
    } else if (option == "--trace") {
      const std::string_view path = value();
      if (path.empty()) bad(option, "needs a file name");
      line.trace = std::string(path);
    }
  }
  if (size_given && !line.headless) bad("--size", "only with --headless");
  return line;
}

std::string help_text() {
  return R"(Usage: zarvel [OPTION]...
Eight fists bounce, the title floats; Space, Z or joystick button 1 plays a drum.
With no options the toy runs as it always has.

  --seed N           seed the random generator with N (0 to 4294967295) instead of the time of day
  --bpp 8|15|16|24|32
                     the drawing surface's pixel format (default: the screen's)
  --headless         no window: an off-screen surface of 276x90, always active, no waiting
                     for the display; the sound output opens as usual
  --size WxH         with --headless, the off-screen surface's size
  --frames N         end normally (exit code 0) after N frame steps (1 to 2000000000000)
  --press LIST       Space is down at the listed frame steps (from 1), e.g. 5,30-40;
                     at most 10000 items, each step up to 2000000000000
  --screenshot FILE  at the end, save the last drawn frame as a PNG file
  --trace FILE       write one JSON line for every frame step
  --help             show this help and exit
  --version          show the version and exit

Exit status:
  0  the window was closed, --frames ran out, or SIGINT, SIGTERM or SIGHUP ended the run
  1  the program could not start, the display was lost, or a file could not be written
  2  a bad option
)";
}

}  // namespace zarvel
