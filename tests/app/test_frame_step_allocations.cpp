// The frame step allocates nothing once running: every heap allocation of this test program
// is counted, and a stretch of drawn frames (moves, bounces, title, caption, present, trace)
// must add none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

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
  const auto trace = std::filesystem::temp_directory_path() / "zarvel-allocation-trace.jsonl";
  options.trace = trace.string();
  for (PixelFormat format : kAllPixelFormats) {
    options.pixel_format = format;
    platform.open_window(window_settings_from(definition));
    TForm1 form(definition, platform, application, options);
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
  }
  std::filesystem::remove(trace);
}

}  // namespace
}  // namespace zarvel
