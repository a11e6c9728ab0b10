// The display of a run without a window: the back surface stays off-screen, presenting costs
// nothing and nothing waits for a vertical blank. Used by --headless, whose --scale only blows
// up what is saved of the frames.
#pragma once

#include "platform/display_device.h"
#include "platform/foreground.h"

namespace zarvel {

class HeadlessDisplay final : public DisplayDevice, public ForegroundWindow {
 public:
  explicit HeadlessDisplay(PixelFormat format = PixelFormat::Xrgb8888, int scale = 1)
      : format_(format), scale_(scale) {}

  PixelFormat screen_format() const override { return format_; }
  bool perform(DisplaySetupStep, int, int) override { return true; }
  void release() override {}
  bool screen_lost() const override { return false; }
  bool restore_screen() override { return true; }
  void present(const Surface&, int, int, VerticalBlank, const Damage&) override {}
  void fill_background(Rgb) override {}
  int shown_scale() const override { return scale_; }

  // Always in front: a headless run has no other window to lose the focus to.
  bool main_window_in_front() const override { return true; }

 private:
  PixelFormat format_;
  int scale_;
};

}  // namespace zarvel
