// A display for tests: records what is asked of it, can fail any set-up step, and can lose and
// refuse to restore its screen surface.
#pragma once

#include <set>
#include <vector>

#include "platform/display_device.h"

namespace zarvel {

class FakeDisplay final : public DisplayDevice {
 public:
  explicit FakeDisplay(PixelFormat format = PixelFormat::Xrgb8888) : format_(format) {}

  PixelFormat screen_format() const override { return format_; }
  bool perform(DisplaySetupStep step, int width, int height) override;
  void release() override { ++releases; }
  bool screen_lost() const override { return lost; }
  bool restore_screen() override;
  void present(const Surface& back, int x, int y, VerticalBlank wait) override;
  void fill_background(Rgb color) override { backgrounds.push_back(color); }

  // Script.
  std::set<DisplaySetupStep> failing_steps;
  bool lost = false;
  bool restore_fails = false;

  // Record.
  std::vector<DisplaySetupStep> performed;
  int releases = 0;
  int restores = 0;
  struct Presentation {
    int x;
    int y;
    int width;
    int height;
    VerticalBlank wait;
  };
  std::vector<Presentation> presentations;
  std::vector<Rgb> backgrounds;
  Surface last_presented;

 private:
  PixelFormat format_;
};

}  // namespace zarvel
