// The frame step allocates nothing once running: every heap allocation of this test program
// is counted, and a stretch of drawn frames (moves, bounces, title, caption, present, trace,
// recording) must add none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/form1_definition.h"
#include "app/picture_saver.h"
#include "app/unit1.h"
#include "base/text_output.h"
#include "definition/form_definition_reader.h"
#include "pixels/gif_recording.h"
#include "pixels/png_screenshot.h"
#include "platform/fake/fake_program_platform.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zarvel {
namespace {

TEST(FrameStep, AllocatesNothingOnceRunning) {
  testing_support::FakeProgramPlatform platform;
  StringOutput errors;
  TApplication application{platform.error_box(), errors};
  const StoredObject definition = read_form_definition(form1_definition());
  CommandLine options;
  options.seed = 99;
  options.headless = true;  // the recording timed by the steps: 60 a second, 40 of them kept
  const auto folder = std::filesystem::temp_directory_path();
  const auto trace_path = folder / ("zarvel-allocation-" + std::to_string(::getpid()) + ".jsonl");
  const auto recording_path = folder / ("zarvel-allocation-" + std::to_string(::getpid()) + ".gif");
  const auto screenshot_path =
      folder / ("zarvel-allocation-" + std::to_string(::getpid()) + ".png");
  for (PixelFormat format : kAllPixelFormats) {
    options.pixel_format = format;
    platform.open_window(window_settings_from(definition));
    // The trace and the recording write every step; giflib's own blocks (malloc, a palette a
    // frame) are not counted here, only what the program allocates.
    FrameTrace trace(trace_path.string());
    GifRecording recording(recording_path.string());
    PngScreenshot screenshot(screenshot_path.string());  // never finished: left no file
    TForm1 form(definition, platform, application, options, &trace, {&recording, &screenshot});
    form.shown(276, 90);
    for (int i = 0; i < 3; ++i) form.DXTimer1Timer(form.DXTimer1, 1);  // first use makes things

    // The fakes' own records must not count.
    platform.fake_display().presentations.reserve(platform.fake_display().presentations.size() +
                                                  1000);
    platform.text.heights_asked.reserve(platform.text.heights_asked.size() + 2000);
    const long before = g_allocations.load();
    for (int i = 0; i < 600; ++i) form.DXTimer1Timer(form.DXTimer1, 1);  // bounces included
    EXPECT_EQ(g_allocations.load() - before, 0) << traits(format).name;
    EXPECT_EQ(platform.fake_display().presentations.size() % 603, 0u);
    EXPECT_EQ(recording.frames(), 402u);
    recording.finish(platform.clock().now());
    trace.close();
  }
  std::filesystem::remove(trace_path);
  std::filesystem::remove(recording_path);
}

// A picture key's press costs the window's thread one copy of the frame into a buffer that is
// kept: once the saver's buffers have been made, presses at the same size allocate nothing
// (the saver's own thread is counted too; its writer here allocates nothing either).
TEST(PictureKeys, APressAllocatesNothingOnceTheBuffersAreMade) {
  NullOutput nowhere;  // takes every line and keeps none
  // The writer waits while the gate is shut, so that the first burst fills every slot (on a
  // loaded machine a picture written at once would free its slot for the next press, and the
  // last slot would make its buffer only later, in a burst that is counted).
  std::atomic<bool> gate_open{false};
  PictureSaver saver(nowhere, nowhere,
                     [&gate_open](const Surface&, int, std::time_t, std::vector<std::string>&) {
                       while (!gate_open.load()) std::this_thread::yield();
                       return std::string("/p.png");  // short enough to stay in the string
                     });
  const Surface frame(1900, 1000, PixelFormat::Xrgb8888);
  const auto press_and_wait = [&] {
    // Presses in bursts of the saver's size, so that none is skipped.
    for (int press = 0; press < PictureSaver::kMostPictures; ++press) {
      EXPECT_TRUE(saver.save(frame, 1, 0));
    }
    while (saver.busy()) {
      saver.report();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  for (int press = 0; press < PictureSaver::kMostPictures; ++press) {
    EXPECT_TRUE(saver.save(frame, 1, 0));  // the buffers and the thread are made
  }
  gate_open = true;
  while (saver.busy()) {
    saver.report();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const long before = g_allocations.load();
  for (int burst = 0; burst < 10; ++burst) press_and_wait();
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
}  // namespace zarvel
