// The command line: every option in its written form, and one-line errors for bad ones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/test_files.h"

namespace zarvel {
namespace {

// Checks how argument lists become CommandLine values, and the exact text of what the program
// prints about them. Most tests send a list through parse and compare either the fields it fills
// or the message of the CommandLineError it throws. The help and version texts are searched as
// plain strings, so their line breaks and wording are part of what is held. The last test goes on
// from a parsed line to check_distinct_outputs, with real files, folders and a symbolic link,
// because whether two paths name one file depends on the disk.
CommandLine parse(std::vector<std::string_view> arguments) { return parse_command_line(arguments); }

TEST(CommandLine, NoArgumentsIsThePlainToy) {
  const CommandLine line = parse({});
  EXPECT_EQ(line.action, CommandLine::Action::Run);
  EXPECT_FALSE(line.seed || line.pixel_format || line.frames || line.trace ||
               !line.frame_outputs.empty());
  EXPECT_FALSE(line.headless);
  EXPECT_TRUE(line.press_steps.empty());
  EXPECT_EQ(line.scale, 1);
  EXPECT_FALSE(line.automatic_scale || line.fullscreen);
}

TEST(CommandLine, EveryOptionInBothForms) {
  // The list mixes "--name value" with "--name=value" on purpose, so both spellings pass through
  // one parse. The seed is the largest accepted, 4294967295; one more is refused in the table of
  // bad options.
  const CommandLine line = parse({"--seed", "4294967295", "--bpp=15", "--headless", "--size",
                                  "300x100", "--frames=20", "--press", "9,3,5-7,5", "--screenshot",
                                  "a.png", "--trace=t.jsonl", "--record", "r.gif"});
  EXPECT_EQ(line.seed, 4294967295u);
  EXPECT_EQ(line.pixel_format, PixelFormat::Rgb555);
  EXPECT_TRUE(line.headless);
  EXPECT_EQ(line.headless_width, 300);
  EXPECT_EQ(line.headless_height, 100);
  EXPECT_EQ(line.frames, 20u);
  // The list 9,3,5-7,5 comes back in ascending order with inclusive ends, and the second 5
  // disappears into 5-7. A single step such as 3 is the range {3, 3}.
  EXPECT_EQ(line.press_steps, (std::vector<StepRange>{{3, 3}, {5, 7}, {9, 9}}));
  EXPECT_EQ(line.output("--screenshot"), "a.png");
  EXPECT_EQ(line.trace, "t.jsonl");
  EXPECT_EQ(line.output("--record"), "r.gif");
  // This order matters beyond the listing: when two outputs share a file, the error names the
  // later option in this order and then the earlier one.
  EXPECT_EQ(output_options(),
            (std::vector<std::string_view>{"--screenshot", "--trace", "--record"}));
  EXPECT_EQ(parse({"--trace", "-"}).trace, "-");
  // Without --size a headless run gets 276 x 90.
  EXPECT_EQ(parse({"--headless"}).headless_width, 276);
  EXPECT_EQ(parse({"--headless"}).headless_height, 90);
  const CommandLine scaled = parse({"--scale=16", "--fullscreen"});
  EXPECT_EQ(scaled.scale, 16);
  EXPECT_TRUE(scaled.fullscreen);
  // A number and auto are held apart: a given number leaves automatic_scale false.
  EXPECT_FALSE(scaled.automatic_scale);
  EXPECT_TRUE(parse({"--scale", "auto"}).automatic_scale);
  // The limit on the scaled side is inclusive: 1024 x 16 is exactly 16384. A width of 1025 would
  // make 16400, which is refused below.
  EXPECT_EQ(parse({"--headless", "--size", "1024x1", "--scale", "16"}).scale, 16);
}

TEST(CommandLine, BitsPerPixelChooseEachFormat) {
  EXPECT_EQ(parse({"--bpp", "8"}).pixel_format, PixelFormat::Indexed8);
  EXPECT_EQ(parse({"--bpp", "16"}).pixel_format, PixelFormat::Rgb565);
  EXPECT_EQ(parse({"--bpp", "24"}).pixel_format, PixelFormat::Rgb888);
  EXPECT_EQ(parse({"--bpp", "32"}).pixel_format, PixelFormat::Xrgb8888);
}

// The help names where the window's choices are kept and what stops a run as the target gives
// them, and says nothing of either where a target has none.
TEST(CommandLine, HelpNamesTheTargetsPlaceForTheWindowsChoicesAndItsStopRequests) {
  // The sentence breaks its line just before the place, so the path is searched for at the start
  // of the next line, closed by a full stop.
  const std::string kept = "are kept for the next start (--scale and --fullscreen win over them) in\n";
  const std::string help = help_text("%APPDATA%\\zarvel\\window.conf", "Ctrl-C");
  EXPECT_NE(help.find(kept + "%APPDATA%\\zarvel\\window.conf.\n"), std::string::npos) << help;
  // The place comes from the argument alone: with a Windows path, no XDG wording may be left in
  // the text.
  EXPECT_EQ(help.find("XDG"), std::string::npos) << help;
  const std::string none = help_text("", "");
  EXPECT_EQ(none.find("are kept"), std::string::npos) << none;
  // With no place to name, the whole sentence goes and the next paragraph follows directly, with
  // no blank line left where it stood.
  EXPECT_NE(none.find("Ctrl+Q closes it.\nWith no options"), std::string::npos) << none;
  EXPECT_NE(help.find("\n  0  the window was closed, --frames ran out, or Ctrl-C ended the run\n"),
            std::string::npos)
      << help;
  // Without a stop request the line for code 0 ends after "ran out", with no dangling "or", and
  // code 1 follows on the next line.
  EXPECT_NE(none.find("\n  0  the window was closed, --frames ran out\n  1  "), std::string::npos)
      << none;
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::ShowHelp);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::ShowVersion);
  // Help wins when both are asked for, here with --help given last.
  EXPECT_EQ(parse({"--version", "--help"}).action, CommandLine::Action::ShowHelp);
  for (std::string_view option : {"--seed", "--bpp", "--headless", "--size", "--frames", "--press",
                                  "--screenshot", "--trace", "--record", "--help", "--version"}) {
    EXPECT_NE(help_text("F", "SIGHUP").find(option), std::string::npos) << option;
  }
  // The exit codes, each with what gives it.
  const std::string help = help_text("F", "SIGHUP");
  // The line breaks on both sides make this match only a heading on a line of its own.
  const std::size_t status = help.find("\nExit status:\n");
  // This has to stop the test: substr throws when given npos.
  ASSERT_NE(status, std::string::npos);
  // Searching from the heading on keeps a mention earlier in the help from passing for an entry
  // among the exit codes.
  const std::string codes = help.substr(status);
  for (std::string_view line : {"\n  0  the window was closed",
                                "\n  1  the program could not start", "\n  2  a bad option"}) {
    EXPECT_NE(codes.find(line), std::string::npos) << line;
  }
  EXPECT_NE(codes.find("SIGHUP"), std::string::npos);
  EXPECT_NE(codes.find("the display was lost"), std::string::npos);
  // It ends with where to report bugs, as GNU programs do.
  EXPECT_TRUE(
      help.ends_with("\n\nReport bugs to the zarvel project's issue tracker, with what zarvel "
                     "--version prints.\n"));
}

TEST(CommandLine, TheVersionHasTheCopyrightAndTheLicence) {
  const std::string version = version_text();
  EXPECT_TRUE(version.starts_with("zarvel 1.04\nCopyright (C) "));
  EXPECT_NE(version.find("\nLicense zlib: <https://zlib.net/zlib_license.html>.\n"),
            std::string::npos);
  EXPECT_TRUE(version.ends_with("There is NO WARRANTY, to the extent permitted by law.\n"));
}

// A list of `count` single steps, 1,3,5,...: items that no merge joins.
std::string separate_steps(std::size_t count) {
  std::string list;
  // Odd numbers leave a gap of one between neighbours. Consecutive numbers would touch and be
  // joined: a count of 3 gives 1,3,5, which stays three ranges, while 1,2,3 would become one.
  for (std::size_t i = 0; i < count; ++i) list += (i == 0 ? "" : ",") + std::to_string(2 * i + 1);
  return list;
}

TEST(CommandLine, PressListsAreKeptAsJoinedRanges) {
  struct Case {
    std::string_view list;
    std::vector<StepRange> ranges;
  };
  // Ranges join when they overlap or merely touch: 4,1-3,5-6 becomes 1-6, but 8-9 stays apart
  // because 7 is missing. Very long ranges are among the cases, each kept as a single pair of
  // ends.
  const Case cases[] = {
      {"5", {{5, 5}}},
      {"4,1-3,8-9,5-6", {{1, 6}, {8, 9}}},
      {"10-20,15-30,1", {{1, 1}, {10, 30}}},
      {"1-9999999", {{1, 9'999'999}}},
      {"1-2000000000000", {{1, kMostFrameSteps}}},
      {"2000000000000,1999999999999", {{kMostFrameSteps - 1, kMostFrameSteps}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse({"--press", c.list}).press_steps, c.ranges) << c.list;
  }
  const std::string most = separate_steps(kMostPressItems);
  // The limit itself is accepted, and the size shows that none of the items was merged.
  EXPECT_EQ(parse({"--press", most}).press_steps.size(), kMostPressItems);
  EXPECT_EQ(parse({"--frames", "2000000000000"}).frames, kMostFrameSteps);
}

TEST(CommandLine, TheLimitsAreInTheHelp) {
  // The help is held to the constants, but the expected errors in the next test spell the numbers
  // out, so changing a limit means changing those strings as well.
  EXPECT_NE(help_text("F", "SIGHUP").find(std::to_string(kMostFrameSteps)), std::string::npos);
  EXPECT_NE(help_text("F", "SIGHUP").find(std::to_string(kMostPressItems)), std::string::npos);
}

TEST(CommandLine, BadOptionsGiveOneLineNamingTheOption) {
  // Unlike the other prefixes this one lacks its option name, which the cases add. What is quoted
  // varies: an empty item, as in 1,,2, quotes the whole list, while a bad item, as in 3,-5, quotes
  // only '-5'.
  const std::string press_bad =
      "expected frame steps like 5,10-20, each from 1 to 2000000000000, not ";
  const std::string frames_bad =
      "--frames: expected a number of frame steps from 1 to 2000000000000, not ";
  const std::string size_bad = "--size: expected WIDTHxHEIGHT, each 1 to 16384, not ";
  const std::string seed_bad = "--seed: expected a number from 0 to 4294967295, not ";
  const std::string scale_bad = "--scale: expected a number from 1 to 16 or auto, not ";
  const std::string too_many = separate_steps(kMostPressItems + 1);
  // A huge value must not flood the terminal: the message shows its first 40 characters and then
  // "...".
  const std::string long_number(100'000, '7');
  // The arguments are views, so too_many and long_number are named strings that outlive the table.
  // Numbers around 2^64 are here to show that a value too large for 64 bits is refused like any
  // other and does not wrap round to a small one. The newline in "8\n16" comes out as '?', which
  // keeps the message on one line.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--sede", "1"}, "--sede: unknown option (see --help)"},
      {{"-x"}, "-x: unknown option (see --help)"},
      {{"play"}, "play: unexpected argument (see --help)"},
      {{"--seed"}, "--seed: needs a value"},
      {{"--seed", "-1"}, seed_bad + "'-1'"},
      {{"--seed", "4294967296"}, seed_bad + "'4294967296'"},
      {{"--seed", "12x"}, seed_bad + "'12x'"},
      {{"--seed", ""}, seed_bad + "''"},
      {{"--seed", long_number}, seed_bad + "'" + std::string(40, '7') + "...'"},
      {{"--bpp", "12"}, "--bpp: expected 8, 15, 16, 24 or 32, not '12'"},
      {{"--bpp", "7"}, "--bpp: expected 8, 15, 16, 24 or 32, not '7'"},
      {{"--bpp", "8\n16"}, "--bpp: expected 8, 15, 16, 24 or 32, not '8?16'"},
      {{"--bpp="}, "--bpp: expected 8, 15, 16, 24 or 32, not ''"},
      {{"--size", "300x100"}, "--size: only with --headless"},
      {{"--headless", "--size", "300"}, size_bad + "'300'"},
      {{"--headless", "--size", "0x0"}, size_bad + "'0x0'"},
      {{"--headless", "--size", "0x10"}, size_bad + "'0x10'"},
      {{"--headless", "--size", "16385x1"}, size_bad + "'16385x1'"},
      {{"--headless", "--size", "99999999999999999999x1"}, size_bad + "'99999999999999999999x1'"},
      {{"--headless", "--size", ""}, size_bad + "''"},
      {{"--frames"}, "--frames: needs a value"},
      {{"--frames="}, frames_bad + "''"},
      {{"--frames", "0"}, frames_bad + "'0'"},
      {{"--frames", "ten"}, frames_bad + "'ten'"},
      {{"--frames", "2000000000001"}, frames_bad + "'2000000000001'"},
      {{"--frames", "18446744073709551615"}, frames_bad + "'18446744073709551615'"},
      {{"--frames", "18446744073709551616"}, frames_bad + "'18446744073709551616'"},
      {{"--press", ""}, "--press: " + press_bad + "''"},
      {{"--press="}, "--press: " + press_bad + "''"},
      {{"--press", "0"}, "--press: " + press_bad + "'0'"},
      {{"--press", "5-3"}, "--press: " + press_bad + "'5-3'"},
      {{"--press", "1,,2"}, "--press: " + press_bad + "'1,,2'"},
      {{"--press", ",,,"}, "--press: " + press_bad + "',,,'"},
      {{"--press", "1,,"}, "--press: " + press_bad + "'1,,'"},
      {{"--press", "3,-5"}, "--press: " + press_bad + "'-5'"},
      {{"--press", "5-"}, "--press: " + press_bad + "'5-'"},
      {{"--press", "1-2-3"}, "--press: " + press_bad + "'1-2-3'"},
      {{"--press", "2000000000001"}, "--press: " + press_bad + "'2000000000001'"},
      {{"--press", "18446744073709551615"}, "--press: " + press_bad + "'18446744073709551615'"},
      {{"--press", "1-18446744073709551615"}, "--press: " + press_bad + "'1-18446744073709551615'"},
      {{"--press", "1-99999999999999999999"}, "--press: " + press_bad + "'1-99999999999999999999'"},
      {{"--press", too_many}, "--press: at most 10000 items, not 10001"},
      {{"--screenshot="}, "--screenshot: needs a file name"},
      {{"--trace", ""}, "--trace: needs a file name"},
      {{"--record="}, "--record: needs a file name"},
      {{"--record", "a.gif", "--record", "b.gif"}, "--record: given more than once"},
      {{"--headless=yes"}, "--headless: takes no value"},
      {{"--seed", "1", "--seed", "2"}, "--seed: given more than once"},
      {{"--headless", "--headless"}, "--headless: given more than once"},
      {{"--press", "1", "--press=2"}, "--press: given more than once"},
      {{"--scale", "0"}, scale_bad + "'0'"},
      {{"--scale", "17"}, scale_bad + "'17'"},
      {{"--scale", "-2"}, scale_bad + "'-2'"},
      {{"--scale", "Auto"}, scale_bad + "'Auto'"},
      {{"--scale", "2x"}, scale_bad + "'2x'"},
      {{"--scale="}, scale_bad + "''"},
      {{"--fullscreen=1"}, "--fullscreen: takes no value"},
      {{"--headless", "--fullscreen"}, "--fullscreen: not with --headless"},
      {{"--headless", "--size", "1025x1", "--scale", "16"},
       "--scale: 16 times the surface's 1025x1 is more than 16384 pixels on a side"},
      {{"--headless", "--size", "8x5462", "--scale", "3"},
       "--scale: 3 times the surface's 8x5462 is more than 16384 pixels on a side"},
  };
  for (const auto& [arguments, message] : cases) {
    try {
      parse(arguments);
      // Reached only when parse did not throw. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const CommandLineError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// The message check_distinct_outputs gives for these options, or "" when it accepts them.
std::string outputs_failure(std::vector<std::string_view> arguments) {
  try {
    // A parse error is caught here as well, so a mistyped option in a test shows up as its own
    // message and is not taken for acceptance.
    check_distinct_outputs(parse(arguments));
  } catch (const CommandLineError& error) {
    return error.what();
  }
  return "";
}

TEST(CommandLine, TwoOutputsOnOneFileAreABadOption) {
  const auto folder = testing_support::temporary_file("outputs");
  // Leftovers of an interrupted run go first; create_symlink would throw if the link were already
  // there.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sub");
  // The target is relative, so it is resolved from the link's own folder and means the same file
  // as o.
  std::filesystem::create_symlink("o", folder / "link");
  const std::string o = (folder / "o").string();
  // The folder sub has to exist for this path to lead through it and back to o.
  const std::string dotted = (folder / "sub" / ".." / "." / "o").string();
  const std::string link = (folder / "link").string();
  const std::string p = (folder / "p").string();
  const std::string missing = (folder / "missing" / "o").string();
  const std::string missing_dotted = (folder / "missing" / ".." / "missing" / "o").string();
  // The first pass runs before o exists, when the link points at nothing; the second runs with the
  // file in place. The answers must be the same.
  for (const bool exists : {false, true}) {
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the checks.
    if (exists) std::ofstream(folder / "o") << "x";
    EXPECT_EQ(outputs_failure({"--screenshot", o, "--record", o}),
              "--record: the same file as --screenshot");
    // --record comes first on the command line and is still the one named: the order of
    // output_options decides, not the order of the arguments.
    EXPECT_EQ(outputs_failure({"--record", dotted, "--trace", o}),
              "--record: the same file as --trace");
    EXPECT_EQ(outputs_failure({"--trace", link, "--screenshot", o}),
              "--trace: the same file as --screenshot");
    // The clash is between the first and last outputs with a different file between them, so
    // comparing neighbours alone would miss it.
    EXPECT_EQ(outputs_failure({"--screenshot", o, "--trace", p, "--record", link}),
              "--record: the same file as --screenshot");
    // A path in a folder that does not exist is accepted here as long as it differs from the
    // others.
    EXPECT_EQ(outputs_failure({"--screenshot", o, "--trace", p, "--record", missing}), "");
  }
  // A folder that is not there: told apart by the paths alone (the run fails at its start).
  EXPECT_EQ(outputs_failure({"--screenshot", missing, "--record", missing_dotted}),
            "--record: the same file as --screenshot");
  // Devices that keep nothing take any number; standard output is known by what it is.
  EXPECT_EQ(outputs_failure({"--screenshot", "/dev/null", "--record", "/dev/null"}), "");
  EXPECT_EQ(outputs_failure({"--trace", "-", "--screenshot", o}), "");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zarvel
