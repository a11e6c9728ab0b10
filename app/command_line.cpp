// Parsing and checking the options; every mistake is reported before anything starts.
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "app/frame_trace.h"
#include "pixels/gif_recording.h"
#include "pixels/output_file.h"
#include "pixels/png_screenshot.h"
#include "platform/window_settings.h"

namespace zarvel {
namespace {

// Turns the arguments into a CommandLine by way of one table, kOptions, whose rows hold an
// option's spellings, its help and the function that stores its value. The parser, the help text
// and the list of output options all read those rows, so a new option is mostly a new row.
// parse_command_line finds and applies a row for each option, and weighs options against each
// other only after the last argument, so their order is free. Mistakes leave through bad() as a
// CommandLineError. check_distinct_outputs is a separate step on the finished CommandLine, because
// it has to ask the file system.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so the test against the end is what
  // refuses "12x". It skips no blanks and takes no '+', so " 5" and "+5" fail too, and a number
  // too large for the type comes back as an error.
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// A frame-step number from 1 to kMostFrameSteps.
std::optional<std::uint64_t> parse_step(std::string_view text) {
  // The unsigned type already refuses "-5", so only zero and the upper limit are left to test.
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
    // Plain char may be signed: without the cast, bytes from 0x80 up would count as below 0x20,
    // and every UTF-8 letter beyond ASCII would become question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  // Tests the full text, not the cut one: 40 characters are shown whole, 41 become the first 40
  // and three dots.
  if (text.size() > kLongest) shown += "...";
  return shown;
}

std::string quoted(std::string_view text) { return "'" + printable(text) + "'"; }

// The option passes through printable() because it may be an unknown argument just as the user
// typed it. `why` is copied unchanged, so callers wrap any user text in quoted() first. Being
// noreturn, it lets parse_bpp end without a return value and lets callers use a checked pointer or
// optional afterwards.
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
  // Only the first 'x' splits: "640x480" gives 640 and 480, while "1x2x3" leaves "2x3" for the
  // height, which parse_number refuses. Without an 'x' both sides stay empty and the one check
  // below reports it.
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
  // Items are counted by their commas ("3,10-12,40" has two, so three items) before anything is
  // reserved, so an overlong list is refused before it costs memory. An empty value counts as one
  // item and fails as an empty step.
  const std::size_t items =
      static_cast<std::size_t>(std::count(value.begin(), value.end(), ',')) + 1;
  if (items > kMostPressItems) {
    bad("--press",
        "at most " + std::to_string(kMostPressItems) + " items, not " + std::to_string(items));
  }
  std::vector<StepRange> ranges;
  ranges.reserve(items);
  std::size_t start = 0;
  // The comparison includes the end so that a trailing comma is noticed: in "5," the second round
  // starts at 2, the size, and finds an empty item, which is refused. For "5" the start becomes 2,
  // past the size of 1, and the loop ends.
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string_view item = value.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    const auto first = parse_step(item.substr(0, dash));
    // Without a dash the item is a range of one step: "7" becomes 7 to 7. Only the first dash
    // splits, so "5-" and "1-2-3" fail on their second part.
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
  // Up to here the ranges stand as typed and may overlap or repeat, as in "5,3-6"; press_steps is
  // kept ascending with no two ranges touching.
  return merged_step_ranges(std::move(ranges));
}

// One row a option: what the parser accepts, how it stores the value, and what --help says.
// The help text's lines after the first are indented under it.
struct Option {
  // Also the key for spotting repeats, so an alias and its full name count as the same option.
  std::string_view name;
  std::string_view alias;       // a short spelling, or empty
  std::string_view value_name;  // empty for an option that takes no value
  std::string_view help;
  // A plain function pointer, so the table's lambdas can capture nothing; whatever they store must
  // go through `line`. An option without a value is handed an empty text.
  void (*apply)(CommandLine& line, std::string_view value);
  bool names_output = false;  // its value is a file of the run
};

// Catches "--record=" and an empty argument, which the parser itself lets through as a given
// value.
std::string_view file_name(std::string_view option, std::string_view value) {
  if (value.empty()) bad(option, "needs a file name");
  return value;
}

// Each Sink gives a plain function whose address fits FrameOutput::make. The sink is constructed
// only when that function is called, so parsing creates no file.
template <typename Sink>
std::unique_ptr<FrameSink> make_sink(std::string path) {
  return std::make_unique<Sink>(std::move(path));
}

// The row of a file made of frames: `Sink`'s constructor takes the path.
template <typename Sink>
void add_frame_output(CommandLine& line, std::string_view option, std::string_view text) {
  // FrameOutput keeps `option` as a view, so it must outlive the CommandLine; the table's rows
  // pass string literals. The path is copied.
  line.frame_outputs.push_back({option, std::string(file_name(option, text)), &make_sink<Sink>});
}

// The order of the rows is the order in --help and in output_options(), and so the order in which
// outputs are compared.
constexpr Option kOptions[] = {
    {"--seed", "", "N",
     "seed the random generator with N (0 to 4294967295) instead of the time of day",
     [](CommandLine& line, std::string_view text) {
       // The 32-bit type does the range check: 4294967296 does not fit, and from_chars reports it.
       const auto seed = parse_number<std::uint32_t>(text);
       if (!seed) bad("--seed", "expected a number from 0 to 4294967295, not " + quoted(text));
       line.seed = *seed;
     }},
    {"--bpp", "", "8|15|16|24|32", "the drawing surface's pixel format (default: the screen's)",
     [](CommandLine& line, std::string_view text) { line.pixel_format = parse_bpp(text); }},
    {"--headless", "", "",
     "no window: an off-screen surface of 276x90, always active, no waiting\n"
     "for the display; the sound output opens as usual",
     [](CommandLine& line, std::string_view) { line.headless = true; }},
    {"--size", "", "WxH", "with --headless, the off-screen surface's size",
     [](CommandLine& line, std::string_view text) {
       parse_size(text, line);
       // Kept apart from the numbers, so that "--size 276x90", equal to the defaults, is still
       // refused without --headless.
       line.size_given = true;
     }},
    {"--scale", "", "N|auto",
     "show each surface pixel as an N x N block, N from 1 to 16 (default 1,\n"
     "or the scale last chosen in the window); auto: large enough for the\n"
     "screen; Ctrl+= and Ctrl+- in the window change it, Ctrl+0 resets it to 1",
     [](CommandLine& line, std::string_view text) {
       // Set for both forms, so that an explicit "--scale 1" can be told from the default 1.
       line.scale_given = true;
       if (text == "auto") {
         line.automatic_scale = true;
         // The scale stays 1 here, and the size check at the end of parsing then works with 1.
         return;
       }
       const auto scale = parse_number<int>(text);
       if (!scale || *scale < 1 || *scale > kLargestScale) {
         bad("--scale", "expected a number from 1 to " + std::to_string(kLargestScale) +
                            " or auto, not " + quoted(text));
       }
       line.scale = *scale;
     }},
    {"--fullscreen", "", "",
     "start fullscreen; F11 or Alt+Enter in the window toggles it, Esc leaves it",
     [](CommandLine& line, std::string_view) { line.fullscreen = true; }},
    {"--frames", "", "N", "end normally (exit code 0) after N frame steps (1 to 2000000000000)",
     [](CommandLine& line, std::string_view text) {
       const auto frames = parse_step(text);
       if (!frames) {
         bad("--frames", "expected a number of frame steps from 1 to " +
                             std::to_string(kMostFrameSteps) + ", not " + quoted(text));
       }
       line.frames = *frames;
     }},
    {"--press", "", "LIST",
     "Space is down at the listed frame steps (from 1), e.g. 5,30-40;\n"
     "at most 10000 items, each step up to 2000000000000",
     [](CommandLine& line, std::string_view text) { line.press_steps = parse_press(text); }},
    {"--screenshot", "", "FILE",
     "at the end, save the last drawn frame as shown (at its scale) as a PNG",
     [](CommandLine& line, std::string_view text) {
       // The name given here must match the row's name: frame_output() and set_output() find the
       // entry by it.
       add_frame_output<PngScreenshot>(line, "--screenshot", text);
     },
     true},
    {"--trace", "", "FILE", "write one JSON line for every frame step (- for standard output)",
     [](CommandLine& line, std::string_view text) {
       line.trace = std::string(file_name("--trace", text));
     },
     true},
    {"--record", "", "FILE",
     "record the frames as shown as a looping animated GIF file, at the pace\n"
     "of the run; a frame of more than 256 colours is reduced to a fixed palette",
     [](CommandLine& line, std::string_view text) {
       add_frame_output<GifRecording>(line, "--record", text);
     },
     true},
    {"--help", "-h", "", "show this help and exit",
     [](CommandLine& line, std::string_view) { line.action = CommandLine::Action::ShowHelp; }},
    {"--version", "", "", "show the version and exit",
     [](CommandLine& line, std::string_view) {
       // --help wins in either order: it sets its action unconditionally, while --version only
       // replaces Run.
       if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::ShowVersion;
     }},
};

const Option* find_option(std::string_view name) {
  for (const Option& option : kOptions) {
    // The alias must be tested for emptiness: otherwise an empty argument would match the first
    // row that has no alias.
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  }
  return nullptr;
}

}  // namespace

// The pointer leads into frame_outputs and holds only until that vector changes; null means the
// option was not given.
const FrameOutput* CommandLine::frame_output(std::string_view option) const {
  for (const FrameOutput& output : frame_outputs) {
    if (output.option == option) return &output;
  }
  return nullptr;
}

std::optional<std::string> CommandLine::output(std::string_view option) const {
  // The trace has its own field rather than an entry in frame_outputs, so it must be answered
  // before the search.
  if (option == "--trace") return trace;
  if (const FrameOutput* output = frame_output(option)) return output->path;
  return std::nullopt;
}

std::vector<std::string_view> output_options() {
  std::vector<std::string_view> options;
  for (const Option& option : kOptions) {
    if (option.names_output) options.push_back(option.name);
  }
  return options;
}

void set_output(CommandLine& line, std::string_view option, std::string_view path) {
  const Option* row = find_option(option);
  if (row == nullptr || !row->names_output) bad(option, "names no file of the run");
  // The row's apply appends to frame_outputs, and frame_output() returns the first match, so an
  // older entry left in place would hide the new path. For --trace nothing matches here, and apply
  // simply overwrites.
  std::erase_if(line.frame_outputs,
                [row](const FrameOutput& output) { return output.option == row->name; });
  row->apply(line, path);
}

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view given = arguments[i];
    std::optional<std::string_view> inline_value;
    // Only arguments starting with "--" are split, and at the first '=': "--record=a=b.gif" has
    // the value "a=b.gif". The optional tells "--seed=" (an empty value) from "--seed" (value in
    // the next argument).
    if (const std::size_t equals = given.find('=');
        given.starts_with("--") && equals != std::string_view::npos) {
      inline_value = given.substr(equals + 1);
      given = given.substr(0, equals);
    }
    const Option* option = find_option(given);
    if (option == nullptr) {
      if (given.starts_with("-")) bad(given, "unknown option (see --help)");
      bad(given, "unexpected argument (see --help)");
    }
    std::string_view value;
    if (option->value_name.empty()) {
      if (inline_value) bad(given, "takes no value");
    } else if (inline_value) {
      value = *inline_value;
    } else {
      if (i + 1 >= arguments.size()) bad(given, "needs a value");
      // The next argument is taken whatever it looks like, which is what lets "--trace -" work; it
      // also means "--record --headless" records to a file called "--headless". Advancing i keeps
      // the value from being read as an option.
      value = arguments[++i];
    }
    // Comes before apply, so a repeated output option never adds a second entry to frame_outputs.
    if (!seen.insert(option->name).second) bad(given, "given more than once");
    option->apply(line, value);
  }
  // These checks wait for the whole list: "--size 100x50 --headless" is as good as the other
  // order.
  if (line.size_given && !line.headless) bad("--size", "only with --headless");
  if (line.fullscreen && line.headless) bad("--fullscreen", "not with --headless");
  // Dividing the limit avoids a product that could overflow int, and rounding down loses nothing:
  // with a limit of 1000 and scale 3, 333 passes (999 pixels) and 334 does not (1002). The scale
  // is at least 1, so the division is defined.
  if (line.headless && (line.headless_width > kLargestSurfaceSide / line.scale ||
                        line.headless_height > kLargestSurfaceSide / line.scale)) {
    bad("--scale", std::to_string(line.scale) + " times the surface's " +
                       std::to_string(line.headless_width) + "x" +
                       std::to_string(line.headless_height) + " is more than " +
                       std::to_string(kLargestSurfaceSide) + " pixels on a side");
  }
  return line;
}

namespace {

// Where an output goes, as far as the file system tells: the file itself when it can be found
// (standard output's for "--trace -"), else the path made absolute and plain, which still
// tells "o" and "./o" apart from "p" (such a path fails when the run starts anyway).
struct OutputKey {
  std::optional<OutputPlace> place;
  std::string plain_path;
};

OutputKey output_key(const std::string& path, bool standard_output) {
  OutputKey key;
  if (standard_output) {
    // Asks the descriptor, since standard output has no path here: when the shell has redirected
    // it to a file, its device and inode can be compared with those of a file another option
    // names.
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) == 0) {
      OutputPlace place;
      place.exists = true;
      place.character_device = S_ISCHR(status.st_mode);
      place.device = static_cast<std::uint64_t>(status.st_dev);
      place.inode = static_cast<std::uint64_t>(status.st_ino);
      key.place = place;
    } else {
      key.plain_path = "-";
    }
    return key;
  }
  try {
    key.place = find_output_place(path);
  } catch (const std::exception&) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Works on the text alone and follows no links; if even the absolute path cannot be had, the
    // path is used as given.
    key.plain_path = (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
  }
  return key;
}

bool same_output(const OutputKey& one, const OutputKey& other) {
  if (one.place && other.place) return same_output_place(*one.place, *other.place);
  // A key with a place never equals one with only a path, so an output that could not be looked up
  // matches only another such output.
  return !one.place && !other.place && one.plain_path == other.plain_path;
}

}  // namespace

void check_distinct_outputs(const CommandLine& line) {
  struct Output {
    std::string_view option;
    OutputKey key;
  };
  std::vector<Output> outputs;
  for (const std::string_view option : output_options()) {
    const std::optional<std::string> path = line.output(option);
    if (!path) continue;
    // "-" means standard output for --trace alone; "--record -" is looked up as an ordinary file
    // of that name.
    const bool standard_output = option == "--trace" && *path == FrameTrace::kStandardOutputName;
    outputs.push_back({option, output_key(*path, standard_output)});
  }
  // Compares each pair once and blames the one later in the table, not on the command line:
  // "--record x --screenshot x" reports --record.
  for (std::size_t later = 1; later < outputs.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      if (same_output(outputs[earlier].key, outputs[later].key)) {
        bad(outputs[later].option, "the same file as " + std::string(outputs[earlier].option));
      }
    }
  }
}

std::string help_text(std::string_view window_memory_file, std::string_view stop_requests) {
  constexpr std::size_t kHelpColumn = 21;
  std::string text =
      "Usage: zarvel [OPTION]...\n"
      "Eight fists bounce, the title floats; Space, Z or joystick button 1 plays a drum.\n"
      "PrintScreen or F12 in the window saves a picture of it in your pictures folder;\n"
      "Ctrl+Q closes it.";
  if (!window_memory_file.empty()) {
    text += " The window's scale and fullscreen, as its keys last left them,\n"
            "are kept for the next start (--scale and --fullscreen win over them) in\n" +
            std::string(window_memory_file) + ".";
  }
  text += "\nWith no options the toy runs as it always has.\n\n";
  for (const Option& option : kOptions) {
    std::string left = "  " + std::string(option.name);
    if (!option.value_name.empty()) left += " " + std::string(option.value_name);
    // A long option and value stand on a line of their own, the help below them.
    if (left.size() + 1 > kHelpColumn) {
      // The extra 1 in the test is the blank before the help: "  --bpp 8|15|16|24|32" is 21
      // characters and gets its own line, while "  --screenshot FILE" with 19 shares one with its
      // help.
      text += left + "\n";
      left.clear();
    }
    // Pads to the column, or makes a blank margin when the option was just written on its own
    // line.
    left.resize(kHelpColumn, ' ');
    std::string_view help = option.help;
    for (std::size_t line = 0; !help.empty(); ++line) {
      const std::size_t end = std::min(help.find('\n'), help.size());
      text += (line == 0 ? left : std::string(kHelpColumn, ' ')) +
              std::string(help.substr(0, end)) + "\n";
      // The last line has no newline, so its end plus one would lie past the text, and
      // remove_prefix must not be given more than the size.
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
  text += "\nExit status:\n  0  the window was closed, --frames ran out";
  // Finishes the sentence the line above leaves open, so both branches must supply the newline.
  text += stop_requests.empty() ? std::string("\n")
                                : ", or " + std::string(stop_requests) + " ended the run\n";
  text +=
      "  1  the program could not start, the display was lost, or a file could not be written\n"
      "  2  a bad option\n"
      "\nReport bugs to the zarvel project's issue tracker, with what zarvel --version prints.\n";
  return text;
}

std::string version_text() {
  return std::string(kVersionLine) +
         "\n"
         "Copyright (C) 2026 the zarvel authors.\n"
         "License zlib: <https://zlib.net/zlib_license.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zarvel
