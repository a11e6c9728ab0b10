// A display for tests: records what is asked of it and what each present shows, can fail any
// set-up step, and can lose and refuse to restore its screen surface.
#pragma once

#include <set>
#include <vector>

#include "pixels/colors.h"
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
  int present(const Surface& back, int x, int y, VerticalBlank wait) override;
  void fill_background(Rgb color) override;

  // Script.
  std::set<DisplaySetupStep> failing_steps;
  bool lost = false;
  bool restore_fails = false;
  int scale = 1;  // what each present says it showed the frame at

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
    Rgb background;  // what the control shows around the back surface
  };
  std::vector<Presentation> presentations;
  std::vector<Rgb> backgrounds;  // every fill, in order
  Surface last_presented;
  Rgb background = clBtnFace;  // the colour of the last fill, which presents show around

 private:
  PixelFormat format_;
};

}  // namespace zarvel
