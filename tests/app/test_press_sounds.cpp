// The press-to-sound path of the frame step, through the main window and the definition the
// program carries: what each press plays (the sound list's copies as the output mixes them),
// that a key held down plays once, that the sound played is the one the trace names, and that
// a run without a sound output draws exactly as a run with one.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/text_output.h"
#include "tests/app/form_test_support.h"

namespace zarvel {
namespace {

using testing_support::FakeProgramPlatform;
using testing_support::FormFixture;

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kZ = 0x5A;

std::filesystem::path trace_path(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("zarvel-press-" + std::to_string(::getpid()) + "-" + name + ".trace");
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sound a trace line names, or none for "sound":null.
std::optional<std::size_t> traced_sound(const std::string& line) {
  static const std::regex kSound("\"sound\":(null|[0-9]+)");
  std::smatch match;
  if (!std::regex_search(line, match, kSound)) ADD_FAILURE() << "no sound in " << line;
  if (match.empty() || match[1] == "null") return std::nullopt;
  return std::stoul(match[1]);
}

// Space is down from every 5th step for two steps, Z for one step in every 7th: overlapping
// presses, held keys and quick ones.
void press_by_script(FakeKeyboard& keyboard, int step) {
  if (step % 5 == 0) keyboard.press(kSpace);
  if (step % 5 == 2) keyboard.release(kSpace);
  if (step % 7 == 0) keyboard.press(kZ);
  if (step % 7 == 1) keyboard.release(kZ);
}

TEST_F(FormFixture, APressPlaysOneSoundHoweverLongTheKeyIsHeld) {
  make(5);
  form->shown(276, 90);
  platform.keyboard_device.press(kSpace);
  EXPECT_EQ(step_and_listen().size(), 1u);
  for (int held = 2; held <= 10; ++held) EXPECT_TRUE(step_and_listen().empty()) << held;
  platform.keyboard_device.release(kSpace);
  EXPECT_TRUE(step_and_listen().empty());
  platform.keyboard_device.press(kZ);
  EXPECT_EQ(step_and_listen().size(), 1u) << "Z after a release is a new press";
}

TEST_F(FormFixture, APressPlaysWhileTheSurfaceCannotDrawButTheSceneStays) {
  make(11);
  const FistSlots before = form->scene.Fists;
  platform.keyboard_device.press(kSpace);
  EXPECT_EQ(step_and_listen().size(), 1u) << "not shown yet: the surface cannot draw";
  EXPECT_TRUE(step_and_listen().empty());
  EXPECT_EQ(form->scene.Fists, before);
  EXPECT_EQ(form->scene.TitlePhase, 0);
  EXPECT_TRUE(platform.fake_display().presentations.empty());
}

TEST_F(FormFixture, SpaceHeldWhileTheApplicationWasInactiveIsANewPressWhenItIsBack) {
  make(31);
  form->shown(276, 90);
  platform.keyboard_device.press(kSpace);
  EXPECT_EQ(step_and_listen().size(), 1u);
  EXPECT_TRUE(step_and_listen().empty());
  // No frame step runs while the application is inactive, and Space is still down when it is
  // active again: that is a new press.
  application.deactivate();
  application.activate();
  EXPECT_EQ(step_and_listen().size(), 1u);
  EXPECT_TRUE(step_and_listen().empty());
}

TEST_F(FormFixture, TheSoundDrawComesBeforeTheBounceDrawsOfTheSameStep) {
  make(21);
  form->shown(276, 90);
  for (FistSlot& fist : form->scene.Fists) fist = {100, 20, 1, 1};
  form->scene.Fists[0] = {244, 20, 3, 1};  // bounces at the right edge in this step
  RandomGenerator replay = form->random;
  const auto sound = static_cast<std::size_t>(replay.RandomBelow(3));
  const std::int32_t bounce = replay.RandomBelow(3) + 1;
  platform.keyboard_device.press(kZ);
  EXPECT_EQ(step_and_listen(), (std::vector<std::size_t>{sound}));
  EXPECT_EQ(form->scene.Fists[0].DX, -bounce);
  EXPECT_EQ(form->scene.Fists[0].X, 247);
}

TEST_F(FormFixture, EachStepPlaysTheSoundItsTraceNamesAndEverySoundIsPlayed) {
  const std::filesystem::path trace = trace_path("named");
  options.trace = trace.string();
  make(4711);
  form->shown(276, 90);
  std::vector<std::vector<std::size_t>> played;
  for (int step = 1; step <= 400; ++step) {
    press_by_script(platform.keyboard_device, step);
    played.push_back(step_and_listen());
  }
  trace_file->close();
  const std::vector<std::string> lines = read_lines(trace);
  std::filesystem::remove(trace);
  ASSERT_EQ(lines.size(), played.size());
  std::array<int, 3> plays{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const std::optional<std::size_t> named = traced_sound(lines[i]);
    if (!named) {
      EXPECT_TRUE(played[i].empty());
      continue;
    }
    ASSERT_LT(*named, plays.size());
    EXPECT_EQ(played[i], std::vector<std::size_t>{*named});
    ++plays[*named];
  }
  // Ninety-odd presses: each of the three sounds is chosen a fair share of them.
  const int presses = plays[0] + plays[1] + plays[2];
  EXPECT_GT(presses, 80);
  for (const int count : plays) EXPECT_GE(count * 5, presses) << "played " << count << " times";
}

// A run of the main window with the output opening as `result` says, pressing by the script:
// its trace, and how many copies its sound list made.
struct PressRun {
  std::vector<std::string> trace;
  std::size_t copies = 0;
};

PressRun run_pressing(OpenResult result, std::uint32_t seed, const std::string& name,
                      void (*press)(FakeKeyboard&, int) = press_by_script) {
  FakeProgramPlatform platform;
  platform.audio.set_open_result(result);
  StringOutput errors;
  TApplication application{platform.error_box(), errors};
  const StoredObject definition = read_form_definition(form1_definition());
  const std::filesystem::path trace = trace_path(name);
  CommandLine options;
  options.seed = seed;
  platform.open_window(window_settings_from(definition));
  PressRun run;
  {
    FrameTrace trace_file(trace.string());
    TForm1 form(definition, platform, application, options, &trace_file);
    form.shown(276, 90);
    for (int step = 1; step <= 300; ++step) {
      press(platform.keyboard_device, step);
      form.DXTimer1Timer(form.DXTimer1, 1);
      if (platform.audio.is_open()) platform.audio.pull(64);
    }
    trace_file.close();
    for (std::size_t index = 0; index < form.DXWaveList1.Count(); ++index) {
      run.copies += form.DXWaveList1.Items(index).copies().size();
    }
  }
  run.trace = read_lines(trace);
  std::filesystem::remove(trace);
  return run;
}

TEST(PressSounds, WithoutAnOutputThePressesDrawAndMoveAsWithOne) {
  for (const std::uint32_t seed : {1u, 86399999u}) {
    SCOPED_TRACE(seed);
    const PressRun with_sound = run_pressing(OpenResult::Opened, seed, "opened");
    const PressRun silent = run_pressing(OpenResult::NoOutput, seed, "silent");
    ASSERT_EQ(with_sound.trace.size(), 300u);
    // The same sounds drawn at the same steps, and so the same bounces after them.
    EXPECT_EQ(silent.trace, with_sound.trace);
    EXPECT_GT(with_sound.copies, 3u) << "overlapping presses made copies";
    EXPECT_EQ(silent.copies, 0u) << "without an output nothing plays";
  }
}

// The script's presses, and the keys the window takes for itself, held now and then: Enter (of
// Alt+Enter), Alt, Control, F11, = and -.
void press_with_window_keys(FakeKeyboard& keyboard, int step) {
  press_by_script(keyboard, step);
  constexpr std::uint8_t kWindowKeys[] = {0x0D, 0x12, 0x11, 0x7A, 0xBB, 0xBD};
  for (std::size_t i = 0; i < std::size(kWindowKeys); ++i) {
    const int phase = (step + static_cast<int>(i) * 3) % 11;
    if (phase == 0) keyboard.press(kWindowKeys[i]);
    if (phase == 4) keyboard.release(kWindowKeys[i]);
  }
}

// The toy's keyboard sees the window's keys too, and they change nothing in it: Enter sets a
// button that nothing reads, the others are in no row of the key table.
TEST(PressSounds, TheWindowsOwnKeysChangeNothingInTheToy) {
  const PressRun plain = run_pressing(OpenResult::Opened, 3, "plain");
  const PressRun with_keys =
      run_pressing(OpenResult::Opened, 3, "window-keys", press_with_window_keys);
  ASSERT_EQ(plain.trace.size(), 300u);
  EXPECT_EQ(with_keys.trace, plain.trace);
  EXPECT_EQ(with_keys.copies, plain.copies);
}

}  // namespace
}  // namespace zarvel
