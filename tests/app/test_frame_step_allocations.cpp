// The frame step allocates nothing once running: every heap allocation of this test program
// is counted, and a stretch of drawn frames (moves, bounces, title, caption, present, trace,
// recording) must add none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/form1_definition.h"
#include "app/unit1.h"
#include "platform/fake/fake_program_platform.h"
#include "shell/form_definition_reader.h"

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
  std::ostringstream errors;
  TApplication application{platform.error_box(), errors};
  const StoredObject definition = read_form_definition(form1_definition());
  CommandLine options;
  options.seed = 99;
  options.headless = true;  // the recording timed by the steps: 60 a second, 40 of them kept
  const auto folder = std::filesystem::temp_directory_path();
  const auto trace_path = folder / ("zarvel-allocation-" + std::to_string(::getpid()) + ".jsonl");
  const auto recording_path = folder / ("zarvel-allocation-" + std::to_string(::getpid()) + ".gif");
  for (PixelFormat format : kAllPixelFormats) {
    options.pixel_format = format;
    platform.open_window(window_settings_from(definition));
    // The trace and the recording write every step; giflib's own blocks (malloc, a palette a
    // frame) are not counted here, only what the program allocates.
    FrameTrace trace(trace_path.string());
    GifRecording recording(recording_path.string());
    TForm1 form(definition, platform, application, options, &trace, &recording);
    form.shown(276, 90);
    for (int i = 0; i < 3; ++i) form.DXTimer1Timer(form.DXTimer1, 1);  // first use makes things

    // The fakes' own records must not count.
    platform.fake_display().presentations.reserve(platform.fake_display().presentations.size() +
                                                  1000);
    platform.text.heights_asked.reserve(platform.text.heights_asked.size() + 1000);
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

}  // namespace
}  // namespace zarvel
