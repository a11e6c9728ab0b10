// The frame step hands each drawn frame to every sink of the run, timed and at the scale its
// present said, and a sink that can take no more ends the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/frame_sink.h"
#include "tests/app/form_test_support.h"

namespace zarvel {
namespace {

using testing_support::FormFixture;

class CountingSink final : public FrameSink {
 public:
  const std::string& path() const override { return path_; }
  void add_frame(const Surface& frame, std::uint32_t now_ms, int scale,
                 const Damage& changed) noexcept override {
    times.push_back(now_ms);
    // The frame rebuilt from the one before and the changed rectangles only: it must be the
    // frame handed, pixel for pixel, palette included.
    if (changed.whole() || changed.width() != frame.width() ||
        changed.height() != frame.height() || rebuilt.width() != frame.width() ||
        rebuilt.height() != frame.height() || rebuilt.format() != frame.format()) {
      rebuilt = frame;
      ++whole;
    } else {
      for (const Rect& rect : changed.rects()) {
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
          for (int x = rect.left; x < rect.left + rect.width; ++x) {
            rebuilt.set_pixel(x, y, frame.pixel(x, y));
          }
        }
      }
    }
    if (rebuilt.palette() != frame.palette()) ++wrong;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) wrong += rebuilt.pixel(x, y) != frame.pixel(x, y);
    }
    scales.push_back(scale);
    sizes.push_back(frame.width() * frame.height());
  }
  bool failed() const override { return fail_after > 0 && times.size() >= fail_after; }
  void finish(std::uint32_t, ShownFrame) override {}

  std::size_t fail_after = 0;  // 0: never fails
  std::vector<std::uint32_t> times;
  std::vector<int> scales;
  std::vector<int> sizes;
  Surface rebuilt;
  int whole = 0;  // frames handed as changed everywhere
  int wrong = 0;  // pixels the rebuilt frames got wrong

 private:
  std::string path_ = "counting";
};

TEST_F(FormFixture, EveryDrawnFrameGoesToEverySinkTimedByTheHeadlessSteps) {
  CountingSink first;
  CountingSink second;
  sinks = {&first, &second};
  options.headless = true;
  make(5);
  form->shown(276, 90);
  step();
  step();
  platform.fake_display().scale = 4;  // as the present of each frame says
  step();
  step();
  for (const CountingSink* sink : {&first, &second}) {
    // Shown from the end of the steps before: a 60th of a second each, rounded.
    EXPECT_EQ(sink->times, (std::vector<std::uint32_t>{0, 17, 33, 50}));
    EXPECT_EQ(sink->scales, (std::vector<int>{1, 1, 4, 4}));
    EXPECT_EQ(sink->sizes, (std::vector<int>(4, 276 * 90)));
  }
  EXPECT_FALSE(application.terminated());
  EXPECT_EQ(form->recording_time(), 67u);
}

// What changed since the frame before, as the sinks are told, holds every pixel that did: the
// fists' moves, presses, a lost and restored screen, a palette, a new size.
TEST_F(FormFixture, EachFrameIsTheOneBeforeWithTheChangesTheSinksAreTold) {
  for (const PixelFormat format :
       {PixelFormat::Indexed8, PixelFormat::Rgb565, PixelFormat::Xrgb8888}) {
    SCOPED_TRACE(static_cast<int>(format));
    CountingSink sink;
    sinks = {&sink};
    options.pixel_format = format;
    options.headless = true;
    make(11);
    form->shown(276, 90);
    for (int i = 1; i <= 120; ++i) {
      if (i == 30) platform.fake_display().lost = true;  // restored at the next step's test
      if (i == 50) form->DXDraw1.repaint();
      if (i == 70) form->shown(300, 120);
      if (i % 17 == 0) {
        for (ColorTableEntry& entry : form->DXDraw1.ColorTable) entry.red ^= 0x40;
        form->DXDraw1.UpdatePalette();
      }
      step();
      platform.fake_display().lost = false;
    }
    EXPECT_EQ(sink.times.size(), 120u);
    EXPECT_EQ(sink.wrong, 0);
    // Only the first frame, the restore, the palettes and the new size say "everything".
    EXPECT_LE(sink.whole, 12);
  }
}

TEST_F(FormFixture, ASinkThatFailsEndsTheRunAtThatStep) {
  CountingSink failing;
  failing.fail_after = 2;
  sinks = {&failing};
  make(5);
  form->shown(276, 90);
  step();
  EXPECT_FALSE(application.terminated());
  step();
  EXPECT_TRUE(application.terminated());
  EXPECT_EQ(failing.times.size(), 2u);
}

}  // namespace
}  // namespace zarvel
