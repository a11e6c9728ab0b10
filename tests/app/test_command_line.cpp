// The command line: every option in its written form, and one-line errors for bad ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace zarvel {
namespace {

CommandLine parse(std::vector<std::string_view> arguments) { return parse_command_line(arguments); }

TEST(CommandLine, NoArgumentsIsThePlainToy) {
  const CommandLine line = parse({});
  EXPECT_EQ(line.action, CommandLine::Action::Run);
  EXPECT_FALSE(line.seed || line.bits_per_pixel || line.frames || line.screenshot || line.trace);
  EXPECT_FALSE(line.headless);
  EXPECT_TRUE(line.press_steps.empty());
}

TEST(CommandLine, EveryOptionInBothForms) {
  const CommandLine line = parse({"--seed", "4294967295", "--bpp=15", "--headless", "--size",
                                  "300x100", "--frames=20", "--press", "9,3,5-7,5",
                                  "--screenshot", "a.png", "--trace=t.jsonl"});
  EXPECT_EQ(line.seed, 4294967295u);
  EXPECT_EQ(line.bits_per_pixel, PixelFormat::Rgb555);
  EXPECT_TRUE(line.headless);
  EXPECT_EQ(line.headless_width, 300);
  EXPECT_EQ(line.headless_height, 100);
  EXPECT_EQ(line.frames, 20u);
  EXPECT_EQ(line.press_steps, (std::vector<std::uint64_t>{3, 5, 6, 7, 9}));
  EXPECT_EQ(line.screenshot, "a.png");
  EXPECT_EQ(line.trace, "t.jsonl");
  EXPECT_EQ(parse({"--headless"}).headless_width, 276);
  EXPECT_EQ(parse({"--headless"}).headless_height, 90);
}

TEST(CommandLine, BitsPerPixelChooseEachFormat) {
  EXPECT_EQ(parse({"--bpp", "8"}).bits_per_pixel, PixelFormat::Indexed8);
  EXPECT_EQ(parse({"--bpp", "16"}).bits_per_pixel, PixelFormat::Rgb565);
  EXPECT_EQ(parse({"--bpp", "24"}).bits_per_pixel, PixelFormat::Rgb888);
  EXPECT_EQ(parse({"--bpp", "32"}).bits_per_pixel, PixelFormat::Xrgb8888);
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::ShowHelp);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::ShowVersion);
  EXPECT_EQ(parse({"--version", "--help"}).action, CommandLine::Action::ShowHelp);
  for (std::string_view option : {"--seed", "--bpp", "--headless", "--size", "--frames", "--press",
                                  "--screenshot", "--trace", "--help", "--version"}) {
    EXPECT_NE(help_text().find(option), std::string::npos) << option;
  }
  // The exit codes, each with what gives it.
  const std::string help = help_text();
  const std::size_t status = help.find("\nExit status:\n");
  ASSERT_NE(status, std::string::npos);
  const std::string codes = help.substr(status);
  for (std::string_view line : {"\n  0  the window was closed", "\n  1  the program could not start",
                                "\n  2  a bad option"}) {
    EXPECT_NE(codes.find(line), std::string::npos) << line;
  }
  EXPECT_NE(codes.find("SIGHUP"), std::string::npos);
  EXPECT_NE(codes.find("the display was lost"), std::string::npos);
}

TEST(CommandLine, BadOptionsGiveOneLineNamingTheOption) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view named;
  };
  const Case cases[] = {
      {{"--sede", "1"}, "--sede"},
      {{"play"}, "play"},
      {{"--seed"}, "--seed"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "12x"}, "--seed"},
      {{"--bpp", "12"}, "--bpp"},
      {{"--size", "300x100"}, "--size"},
      {{"--headless", "--size", "300"}, "--size"},
      {{"--headless", "--size", "0x10"}, "--size"},
      {{"--headless", "--size", "99999x10"}, "--size"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--press", ""}, "--press"},
      {{"--press", "0"}, "--press"},
      {{"--press", "5-3"}, "--press"},
      {{"--press", "1,,2"}, "--press"},
      {{"--press", "1-99999999999"}, "--press"},
      {{"--screenshot="}, "--screenshot"},
      {{"--headless=yes"}, "--headless"},
      {{"--seed", "1", "--seed", "2"}, "--seed"},
  };
  for (const Case& c : cases) {
    try {
      parse(c.arguments);
      ADD_FAILURE() << "accepted: " << c.arguments[0];
    } catch (const CommandLineError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(std::string(c.named) + ":", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace zarvel
