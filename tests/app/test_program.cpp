// The program on fakes: start-up and its errors, the first showing, the frame step's counter,
// activation, resize and the run's end (the presses and their sounds: test_press_sounds.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/form1_definition.h"
#include "app/program.h"
#include "app/unit1.h"
#include "base/errors.h"
#include "base/text_output.h"
#include "definition/form_definition_reader.h"
#include "platform/fake/fake_program_platform.h"
#include "tests/app/form_test_support.h"

namespace zarvel {
namespace {

using testing_support::FakeProgramPlatform;
using testing_support::FormFixture;

// A file that cannot be opened gives no lines, so the callers check the count before they index.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The running test's name keeps tests out of each other's files, but two calls with the same name
// in one test give the same path. It needs a running test, and the suffix comes after any
// extension in the name.
std::filesystem::path temporary_file(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A whole run on the fakes. The frame limit ends it, so no Quit event has to be queued.
TEST(Program, RunsFramesAndEndsWithExitCodeZero) {
  FakeProgramPlatform platform;
  CommandLine options;
  options.seed = 42;
  options.frames = 3;
  const auto trace = temporary_file("trace");
  options.trace = trace.string();
  StringOutput errors;
  EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(platform.box.shown.empty());

  // These values come from the form definition. The window is 284x117 outside, while the frames
  // drawn in it are 276x90, as the trace shows below.
  EXPECT_EQ(platform.window.caption, "ZARVEL!");
  EXPECT_EQ(platform.window.left, 243);
  EXPECT_EQ(platform.window.top, 153);
  EXPECT_EQ(platform.window.width, 284);
  EXPECT_EQ(platform.window.height, 117);
  EXPECT_EQ(platform.window.desktop_name, "zarvel") << "the desktop entry's StartupWMClass";
  // The icon: the white fist's 318 pixels opaque white, the other 706 transparent.
  ASSERT_EQ(platform.icon.size(), 1024u);
  EXPECT_EQ(std::count(platform.icon.begin(), platform.icon.end(), 0xFFFFFFFFu), 318);
  EXPECT_EQ(std::count(platform.icon.begin(), platform.icon.end(), 0u), 706);

  EXPECT_EQ(platform.fake_display().presentations.size(), 3u);
  EXPECT_EQ(platform.fake_display().releases, 1) << "the surface is released at the end";
  const std::vector<std::string> lines = read_lines(trace);
  ASSERT_EQ(lines.size(), 3u);
  // A search backwards from position 0 can match only at the start, so this compares the beginning
  // of the line. The fists' places depend on the seed and are left out.
  EXPECT_EQ(lines[0].rfind("{\"step\":1,\"drawn\":true,\"size\":[276,90],\"phase\":0,\"alpha\":237,"
                           "\"sound\":null,\"fists\":[[",
                           0),
            0u)
      << lines[0];
  // The trace names the phase a frame was drawn with. Step 1 draws phase 0 and then counts down,
  // which wraps to 255, the phase step 2 draws.
  EXPECT_NE(lines[1].find("\"phase\":255,\"alpha\":236"), std::string::npos) << lines[1];
  std::filesystem::remove(trace);
}

// A browser page cannot block: its platform runs one turn of the loop an animation frame. The
// run is the same frame for frame, and nothing ever waits.
TEST(Program, APlatformThatDrivesTheLoopTurnByTurnGetsTheSameRun) {
  // One trace for each way of driving the loop; everything else about the two runs is alike, so
  // any difference between them comes from the driving.
  std::vector<std::string> traces[2];
  const testing_support::LoopDriving drivings[] = {testing_support::LoopDriving::Blocking,
                                                   testing_support::LoopDriving::TurnByTurn};
  for (int i = 0; i < 2; ++i) {
    FakeProgramPlatform platform;
    platform.loop_driving = drivings[i];
    CommandLine options;
    options.seed = 7;
    options.frames = 40;
    options.press_steps = {{3, 3}, {20, 25}};
    const auto trace = temporary_file("trace-" + std::to_string(i));
    options.trace = trace.string();
    StringOutput errors;
    EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 0) << errors.str();
    traces[i] = read_lines(trace);
    std::filesystem::remove(trace);
    EXPECT_EQ(platform.fake_display().presentations.size(), 40u);
    EXPECT_EQ(platform.fake_display().releases, 1) << "the shut-down ran after the last turn";
    // Only the turn-by-turn run has these checks, since a blocking loop is allowed to wait between
    // steps.
    if (drivings[i] == testing_support::LoopDriving::TurnByTurn) {
      EXPECT_TRUE(platform.fake_events().waits.empty()) << "a turn never waits";
      // The first turn comes before the timer's first interval has passed; then one step a turn.
      EXPECT_EQ(platform.turns, 41);
    }
  }
  ASSERT_EQ(traces[0].size(), 40u);
  // This and the next check belong together: the field is there and is not null, so step 3, at
  // index 2, names a sound.
  EXPECT_NE(traces[0][2].find("\"sound\":"), std::string::npos);
  EXPECT_EQ(traces[0][2].find("\"sound\":null"), std::string::npos) << "a press at step 3";
  // Comparing whole traces covers the sizes, phases, sounds and fists of all 40 steps at once.
  EXPECT_EQ(traces[1], traces[0]);
}

TEST(Program, StartUpErrorsEndWithExitCodeOneAndTheApplicationErrorBox) {
  // An empty text means that the exact message is not compared, only its class name at the start.
  struct Case {
    std::string_view name;
    std::function<void(FakeProgramPlatform&)> arrange;
    std::string definition;
    std::string text;
  };
  const std::string real(form1_definition());
  const Case cases[] = {
      {"no display", [](FakeProgramPlatform& p) { p.window_fails = true; }, real,
       "Exception: no display."},
      {"sound library missing",
       [](FakeProgramPlatform& p) { p.audio.set_open_result(OpenResult::LibraryMissing); }, real,
       "Exception: DSound.dll not loaded."},
      {"primary buffer",
       [](FakeProgramPlatform& p) { p.audio.set_open_result(OpenResult::PrimaryBufferFailed); },
       real, "EDirectSoundError: Primary Buffer cannot be made."},
      {"broken definition", [](FakeProgramPlatform&) {}, "object Form1: TForm1\n  Left = \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    FakeProgramPlatform platform;
    c.arrange(platform);
    StringOutput errors;
    // No frame limit is set, so the run ends only because the start-up fails.
    EXPECT_EQ(run_program(CommandLine{}, platform, c.definition, errors), 1);
    // The checks below read the first box, so the test stops here if there is none.
    ASSERT_EQ(platform.box.shown.size(), 1u);
    EXPECT_EQ(platform.box.shown[0].caption, "Application Error");
    if (!c.text.empty()) {
      EXPECT_EQ(platform.box.shown[0].text, c.text);
    }
    // For the broken definition the text must begin with "EReadError: ". For the other cases the
    // empty string matches at 0 and the check always holds, their text having been compared above.
    EXPECT_EQ(
        platform.box.shown[0].text.rfind(c.name == "broken definition" ? "EReadError: " : "", 0),
        0u);
    // Standard error has the message alone, in plain words: no class name.
    const std::string& box = platform.box.shown[0].text;
    // The message starts after the first ": ", so "Exception: no display." in the box becomes
    // "zarvel: no display." on standard error. Later colons stay part of the message.
    EXPECT_EQ(errors.str(), "zarvel: " + box.substr(box.find(": ") + 2) + "\n");
    EXPECT_FALSE(platform.shown) << "the window is never shown";
  }
}

// The width and height in a PNG file's header, or zeros when it is no PNG file.
std::pair<int, int> png_size(const std::filesystem::path& path) {
  // The 24 bytes are the 8 of the signature, 4 of the first chunk's length, 4 of its type, and
  // then the width at 16 and the height at 20, 4 bytes each.
  std::ifstream in(path, std::ios::binary);
  std::string bytes(24, '\0');
  if (!in.read(bytes.data(), 24) || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto big_endian = [&bytes](int at) {
    int value = 0;
    // The highest byte comes first: a width of 276 is stored as 0, 0, 1, 20 and read as 1 * 256 +
    // 20. The cast keeps bytes above 127 from counting as negative.
    for (int i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {big_endian(16), big_endian(20)};
}

// Whether the file is a GIF89a written to its end (its last byte the trailer).
bool is_whole_gif(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The signature and the screen descriptor take 13 bytes, so a longer file holds something after
  // them. The size is tested first, which also keeps back() from an empty string.
  return bytes.size() > 13 && bytes.compare(0, 6, "GIF89a") == 0 && bytes.back() == ';';
}

// PrintScreen and F12: the frame as shown in a new file of the pictures folder each time, its
// path on the output while the run goes on (the file is written off the window's thread); the
// toy goes on.
TEST(Program, ThePictureKeysSaveTheFrameInThePicturesFolder) {
  // Only the home is made. The Pictures folder must come from the first saved picture, which works
  // because its parent is there.
  const auto home = temporary_file("home");
  std::filesystem::create_directories(home);
  FakeProgramPlatform platform;
  platform.pictures_path = home / "Pictures";
  CommandLine options;
  options.seed = 5;
  int waits = 0;
  StringOutput errors;
  StringOutput output;
  bool reported_while_running = false;
  // Pictures are written on another thread in real time, so the limit is taken from the real clock
  // and not from the platform's fake one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The loop calls this at each wait. The sixth wait queues both key presses; each later one looks
  // for two finished lines on the output and queues Quit when they are there or the time is up. No
  // frame limit is set, so without that Quit the run would not end.
  platform.fake_events().on_wait = [&] {
    if (++waits == 6) {
      platform.fake_events().queue.push_back({WindowEventKind::PictureRequested});
      platform.fake_events().queue.push_back({WindowEventKind::PictureRequested});
    } else if (waits > 6) {
      const std::string printed = output.str();
      // Counting line ends leaves out a path that is only partly printed. The flag stays false
      // when the deadline ends the run, and the check after the run then fails.
      reported_while_running = std::count(printed.begin(), printed.end(), '\n') == 2;
      if (reported_while_running || std::chrono::steady_clock::now() > deadline) {
        platform.fake_events().queue.push_back({WindowEventKind::Quit});
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  };
  EXPECT_EQ(run_program(options, platform, form1_definition(), errors, output), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(platform.box.shown.empty());
  EXPECT_TRUE(reported_while_running) << output.str();
  std::istringstream lines(output.str());
  std::vector<std::string> paths;
  for (std::string line; std::getline(lines, line);) paths.push_back(line);
  ASSERT_EQ(paths.size(), 2u) << output.str();
  // Both presses come in the same turn and so most likely in the same second; the second picture
  // must still get a name of its own.
  EXPECT_NE(paths[0], paths[1]);
  for (const std::string& path : paths) {
    EXPECT_EQ(std::filesystem::path(path).parent_path(), home / "Pictures");
    // Only the start of the name is compared, because the rest holds the moment of the press.
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("zarvel-", 0), 0u) << path;
    EXPECT_EQ(png_size(path), std::make_pair(276, 90)) << path;
  }
  EXPECT_GT(platform.fake_display().presentations.size(), 6u) << "the toy went on";
  std::filesystem::remove_all(home);
}

// The loss is played inside a wait, while the loop is running and the files are still open. The
// checks stand there too, because what the handler leaves must be whole before the run's ordinary
// end can add to it.
TEST(Program, ALostDisplaySavesTheFilesAndSaysWhyBeforeTheProcessEnds) {
  FakeProgramPlatform platform;
  CommandLine options;
  options.seed = 9;
  const auto trace = temporary_file("trace");
  const auto shot = temporary_file("shot");
  const auto recording = temporary_file("recording");
  options.trace = trace.string();
  set_output(options, "--screenshot", shot.string());
  set_output(options, "--record", recording.string());
  StringOutput errors;
  int waits = 0;
  bool lost = false;
  platform.fake_events().on_wait = [&] {
    if (++waits != 6) return;
    // The run ends after this turn, whatever the checks below find.
    platform.fake_events().queue.push_back({WindowEventKind::Quit});
    ASSERT_NE(platform.display_loss_handler, nullptr) << "no handler while the loop runs";
    ASSERT_FALSE(std::filesystem::exists(shot)) << "only a whole screenshot takes its name";
    platform.display_loss_handler->display_lost("Lost the connection to the display :9");
    // Reached only when both ASSERTs above have passed and the handler has returned; the check
    // after the run would otherwise miss that the loss was not played.
    lost = true;
    // The real platform ends the process here; what the handler left is all there is.
    EXPECT_EQ(errors.str(), "zarvel: Lost the connection to the display :9.\n");
    EXPECT_EQ(png_size(shot), std::make_pair(276, 90));
    EXPECT_TRUE(is_whole_gif(recording)) << "the recording ends with its trailer";
    const std::vector<std::string> lines = read_lines(trace);
    ASSERT_GE(lines.size(), 3u);
    // Each line must start with its own step number and end with its closing brace, so a missing,
    // repeated or cut line is found.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind("{\"step\":" + std::to_string(i + 1) + ",", 0), 0u) << lines[i];
      EXPECT_EQ(lines[i].back(), '}') << lines[i];
    }
  };
  run_program(options, platform, form1_definition(), errors);
  EXPECT_TRUE(lost);
  EXPECT_EQ(platform.display_loss_handler, nullptr) << "the handler outlived the run";
  std::filesystem::remove(trace);
  std::filesystem::remove(shot);
  std::filesystem::remove(recording);
}

// Having no output is not a start-up error, unlike a missing sound library. The press at step 2
// takes the run through the playing of a sound with nothing to play it on.
TEST(Program, NoSoundOutputIsAbsorbedSilently) {
  FakeProgramPlatform platform;
  platform.audio.set_open_result(OpenResult::NoOutput);
  CommandLine options;
  options.frames = 4;
  options.press_steps = {{2, 2}};
  StringOutput errors;
  EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(platform.box.shown.empty());
}

// A display that cannot be set up differs from a failed start: the box has the program's own
// caption, the message carries no class name, and the exit code stays 0.
TEST(Program, ASetUpErrorIsShownAndTheProgramRunsOnWithoutAPicture) {
  FakeProgramPlatform platform;
  platform.fake_display().failing_steps = {DisplaySetupStep::LoadRetainedMode};
  CommandLine options;
  options.seed = 3;
  options.frames = 3;
  options.press_steps = {{2, 2}};
  const auto trace = temporary_file("trace");
  options.trace = trace.string();
  StringOutput errors;
  EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 0);
  ASSERT_EQ(platform.box.shown.size(), 1u);
  EXPECT_EQ(platform.box.shown[0].caption, "zarvel!");
  EXPECT_EQ(platform.box.shown[0].text, "D3DRM.dll not loaded.");
  EXPECT_TRUE(platform.fake_display().presentations.empty());
  const std::vector<std::string> lines = read_lines(trace);
  // Steps count towards the frame limit even when nothing is drawn; otherwise this run would not
  // end.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"drawn\":false"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"phase\":null,\"alpha\":null,\"sound\":null,\"fists\":null"),
            std::string::npos);
  // The press still draws its sound (consumed, and with it a random number).
  EXPECT_EQ(lines[1].find("\"sound\":null"), std::string::npos) << lines[1];
  // The press covers step 2 alone, so step 3 draws no sound.
  EXPECT_NE(lines[2].find("\"sound\":null"), std::string::npos) << lines[2];
  std::filesystem::remove(trace);
}

TEST(Program, FilesThatCannotBeMadeEndTheProgramBeforeTheWindowOpens) {
  // The folder in this path is not made, so opening the file fails for want of a directory.
  const auto missing = temporary_file("missing") / "file";
  const auto kept = temporary_file("shot.png");
  struct Case {
    std::optional<std::string> screenshot;
    std::optional<std::string> trace;
    std::string named;
    // Last and with a default, so that the rows without a recording can leave it out.
    std::optional<std::string> record = std::nullopt;
  };
  // In the third and the last row the screenshot's path is good and a later file fails, which
  // tests that what was made for the screenshot is cleared away. The row with "/" fails because a
  // directory cannot be written as a file.
  const Case cases[] = {
      {missing.string(), std::nullopt, missing.string()},
      {std::nullopt, missing.string(), missing.string()},
      {kept.string(), missing.string(), missing.string()},
      {"/", std::nullopt, "/"},
      {kept.string(), std::nullopt, missing.string(), missing.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    FakeProgramPlatform platform;
    CommandLine options;
    options.frames = 2;
    if (c.screenshot) set_output(options, "--screenshot", *c.screenshot);
    options.trace = c.trace;
    if (c.record) set_output(options, "--record", *c.record);
    StringOutput errors;
    EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 1);
    const std::string reason = c.named == "/" ? "Is a directory" : "No such file or directory";
    EXPECT_EQ(errors.str(), "zarvel: Cannot write " + c.named + ": " + reason + ".\n");
    // The files are tried before the window opens, so the error goes to standard error alone and
    // no box is shown.
    EXPECT_FALSE(platform.window_open);
    EXPECT_TRUE(platform.box.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(kept)) << "the screenshot made before is not left behind";
  }
}

// The screenshot goes through a link to the device: a removal of what it wrote can take only
// the link.
TEST(Program, WriteFailuresAreEachReportedWithTheirReason) {
  const auto link = temporary_file("full.png");
  // This device opens normally and refuses every write for lack of space, so the start succeeds
  // and the failure comes only when something is written.
  std::filesystem::create_symlink("/dev/full", link);
  struct Case {
    bool screenshot;
    bool trace;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    FakeProgramPlatform platform;
    CommandLine options;
    options.frames = 3;
    if (c.screenshot) set_output(options, "--screenshot", link.string());
    if (c.trace) options.trace = "/dev/full";
    StringOutput errors;
    EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 1);
    const std::string screenshot_line =
        "zarvel: Cannot write " + link.string() + ": No space left on device.\n";
    const std::string trace_line = "zarvel: Cannot write /dev/full: No space left on device.\n";
    // The screenshot's line comes first although the trace fails earlier in the run: a failed
    // trace is reported at the end, and it does not keep the screenshot's own failure from being
    // reported.
    EXPECT_EQ(errors.str(), (c.screenshot ? screenshot_line : "") + (c.trace ? trace_line : ""));
    // A trace line that cannot be written ends the run at its first step; the screenshot is
    // written only at the end.
    EXPECT_EQ(platform.fake_display().presentations.size(), c.trace ? 1u : 3u);
  }
  // The link is still there, so the failed screenshot took away neither it nor the device behind
  // it.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::filesystem::remove(link);
}

// The same display failure without a screenshot asked for ends with exit code 0, as the set-up
// test above shows. Here the file that was asked for cannot be delivered, and that alone makes the
// code 1.
TEST(Program, NoDrawnFrameLeavesNoScreenshotFile) {
  FakeProgramPlatform platform;
  platform.fake_display().failing_steps = {DisplaySetupStep::LoadRetainedMode};
  CommandLine options;
  options.frames = 2;
  const auto shot = temporary_file("shot.png");
  set_output(options, "--screenshot", shot.string());
  StringOutput errors;
  EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 1);
  // The line is searched for and not compared with the whole output, so other lines beside it do
  // not matter.
  EXPECT_NE(errors.str().find("zarvel: No frame was drawn, so there is no screenshot for " +
                              shot.string() + ".\n"),
            std::string::npos)
      << errors.str();
  EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST(Program, AWholeRunKeepsItsScreenshot) {
  FakeProgramPlatform platform;
  CommandLine options;
  options.frames = 2;
  const auto shot = temporary_file("shot.png");
  set_output(options, "--screenshot", shot.string());
  StringOutput errors;
  EXPECT_EQ(run_program(options, platform, form1_definition(), errors), 0) << errors.str();
  // file_size throws when the file is missing, so this checks both that the screenshot exists and
  // that it is not empty.
  EXPECT_GT(std::filesystem::file_size(shot), 0u);
  std::filesystem::remove(shot);
}

// Each case takes one item from a copy of the stored definition. The messages match only while the
// stored lists hold exactly kPictureCount and kSoundCount items, so a change to either list must
// go with its constant.
TEST_F(FormFixture, TooFewPicturesOrSoundsEndTheStartUpNamingTheList) {
  struct Case {
    std::string_view list;
    std::string message;
  };
  const Case cases[] = {
      {"DXImageList1", "DXImageList1 needs " + std::to_string(TForm1::kPictureCount) +
                           " pictures, not " + std::to_string(TForm1::kPictureCount - 1)},
      {"DXWaveList1", "DXWaveList1 needs " + std::to_string(TForm1::kSoundCount) + " sounds, not " +
                          std::to_string(TForm1::kSoundCount - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list));
    // A fresh copy for each case, so that only the list under test is short and the fixture's
    // definition stays whole.
    StoredObject shorter = definition;
    for (StoredObject& component : shorter.children) {
      if (component.name != c.list) continue;
      for (StoredProperty& property : component.properties) {
        if (property.name == "Items") property.value.items.pop_back();
      }
    }
    try {
      // The constructor itself must throw; the next line runs only if it did not.
      TForm1 form_with_less(shorter, platform, application, options);
      ADD_FAILURE() << "no error raised";
    } catch (const EReadError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST_F(FormFixture, FormCreateRunsBeforeTheSurfaceExists) {
  make(7);
  EXPECT_EQ(form->DXDraw1.state(), DrawState::Waiting);
  // A second generator with the same seed repeats the form's draws. The first of them must be the
  // first fist's X, from 0 to 243, so an earlier draw added to the form's creation would break
  // this.
  RandomGenerator replay(7);
  EXPECT_EQ(form->scene.Fists[0].X, replay.RandomBelow(276 - 32));
  form->shown(276, 90);
  EXPECT_TRUE(form->DXDraw1.CanDraw());
}

// The fake clock moves only when told to, so the 2 ms boundary is tested exactly: no step at 0 or
// 1 ms, one step at 2 ms.
TEST_F(FormFixture, TheStoredTimerStepsEveryTwoMillisecondsAndFramesWaitForTheVerticalBlank) {
  make(5);
  form->shown(276, 90);
  ASSERT_TRUE(form->DXTimer1.attached());
  form->DXTimer1.idle();
  platform.fake_clock().advance(1);
  form->DXTimer1.idle();
  EXPECT_EQ(form->frame_steps(), 0u) << "1 ms after attaching";
  platform.fake_clock().advance(1);
  form->DXTimer1.idle();
  EXPECT_EQ(form->frame_steps(), 1u) << "2 ms after attaching";
  ASSERT_EQ(platform.fake_display().presentations.size(), 1u);
  EXPECT_EQ(platform.fake_display().presentations[0].wait, VerticalBlank::Wait);
}

// Losing the focus must both detach the timer and mute the output, and getting it back must undo
// both.
TEST_F(FormFixture, FocusMutesTheSoundsAndStopsTheTimer) {
  make(5);
  form->shown(276, 90);
  ASSERT_TRUE(form->DXTimer1.attached());
  application.deactivate();
  EXPECT_FALSE(form->DXTimer1.attached());
  EXPECT_EQ(platform.audio.muting(), Muting::Muted);
  application.activate();
  EXPECT_TRUE(form->DXTimer1.attached());
  EXPECT_EQ(platform.audio.muting(), Muting::Audible);
}

// The phase starts at 0 and wraps, so the first drawn frame leaves 255 and the second 254.
TEST_F(FormFixture, EachDrawnFrameCountsTheTitlePhaseDown) {
  make(5);
  form->shown(276, 90);
  step();
  EXPECT_EQ(form->scene.TitlePhase, 255);
  step();
  EXPECT_EQ(form->scene.TitlePhase, 254);
  EXPECT_EQ(platform.fake_display().presentations.size(), 2u);
}

TEST_F(FormFixture, AResizeIsSeenByTheNextFrame) {
  make(5);
  form->shown(276, 90);
  step();
  // A control shrunk to nothing still gets a surface of one pixel each way, so the next frame is
  // drawn at 1x1 and not skipped.
  form->DXDraw1.set_control_size(0, 0);
  step();
  ASSERT_EQ(platform.fake_display().presentations.size(), 2u);
  EXPECT_EQ(platform.fake_display().presentations[1].width, 1);
  EXPECT_EQ(platform.fake_display().presentations[1].height, 1);
}

}  // namespace
}  // namespace zarvel
