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
  void add_frame(const Surface& frame, std::uint32_t now_ms, int scale) noexcept override {
    times.push_back(now_ms);
    scales.push_back(scale);
    sizes.push_back(frame.width() * frame.height());
  }
  bool failed() const override { return fail_after > 0 && times.size() >= fail_after; }
  void finish(std::uint32_t, ShownFrame) override {}

  std::size_t fail_after = 0;  // 0: never fails
  std::vector<std::uint32_t> times;
  std::vector<int> scales;
  std::vector<int> sizes;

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
