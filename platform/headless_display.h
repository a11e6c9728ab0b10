// The display of a run without a window: the back surface stays off-screen, presenting costs
// nothing and nothing waits for a vertical blank. Used by --headless, whose --scale (the
// window settings' scale, given when the window would open) only blows up what is saved of the
// frames.
#pragma once

#include "platform/display_device.h"
#include "platform/foreground.h"

namespace zarvel {

class HeadlessDisplay final : public DisplayDevice, public ForegroundWindow {
 public:
  explicit HeadlessDisplay(PixelFormat format = PixelFormat::Xrgb8888) : format_(format) {}

  // The scale each present says it showed the frame at (at least 1).
  void set_scale(int scale) { scale_ = scale < 1 ? 1 : scale; }

  PixelFormat screen_format() const override { return format_; }
  bool perform(DisplaySetupStep, int, int) override { return true; }
  void release() override {}
  bool screen_lost() const override { return false; }
  bool restore_screen() override { return true; }
  int present(const Surface&, int, int, VerticalBlank, const Damage&) override { return scale_; }
  void fill_background(Rgb) override {}

  // Always in front: a headless run has no other window to lose the focus to.
  bool main_window_in_front() const override { return true; }

 private:
  PixelFormat format_;
  int scale_ = 1;
};

}  // namespace zarvel
