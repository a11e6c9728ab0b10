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
  int present(const Surface& back, int x, int y, VerticalBlank wait,
              const Damage& changed) override;
  void fill_background(Rgb color) override;

  // Script.
  std::set<DisplaySetupStep> failing_steps;
  bool lost = false;
  bool restore_fails = false;
  // What each present says it showed the frame at: each surface pixel a scale x scale block
  // in `shown`.
  int scale = 1;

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
  // What the screen shows, kept from present to present as a real one is: 0x00RRGGBB words,
  // the back surface blown up `scale` times. Each present converts and writes only the parts
  // it is told changed (everything when it is told so, or when the size or scale moved); a
  // fill of the background covers it all.
  Surface shown;
  std::vector<Rect> last_changed;  // the back surface's rectangles the last present wrote
  Rgb background = clBtnFace;  // the colour of the last fill, which presents show around

 private:
  PixelFormat format_;
  std::vector<std::byte> row_;  // one row of the back surface as 0x00RRGGBB words
};

}  // namespace zarvel
