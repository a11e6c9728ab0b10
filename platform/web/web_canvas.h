// The main window in a browser page: the page's canvas, through SDL's browser video driver for
// its events. It is the drawing control's size from the start and stays so (a page has no window
// frame to drag), shows the back surface on the canvas's 2D context itself (CanvasImage: only what
// changed is converted and put; its pixels read back exactly) and never waits in its present:
// the page's animation frame, which drives the message loop one turn at a time, is the vertical
// blank. No SDL type appears here.
#pragma once

#include <memory>
#include <optional>

#include "platform/display_device.h"
#include "platform/foreground.h"
#include "platform/window_event.h"
#include "platform/window_settings.h"

namespace zarvel {

class WebCanvas final : public EventSource, public DisplayDevice, public ForegroundWindow {
 public:
  // The canvas at `width` x `height` pixels, the page's title the stored caption. Raises
  // EOSError when SDL cannot start its video.
  WebCanvas(const WindowSettings& settings, int width, int height);
  // Leaves the canvas as it is: destroying SDL's window would shrink it to nothing, and the
  // page keeps showing the last frame after the run.
  ~WebCanvas() override;
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  std::optional<WindowEvent> poll() override;
  // A page cannot block: this takes what is waiting, like poll(). The browser's platform never
  // runs the blocking loop that calls it.
  std::optional<WindowEvent> wait(std::optional<std::uint32_t> timeout_ms) override;

  PixelFormat screen_format() const override;
  bool perform(DisplaySetupStep step, int width, int height) override;
  void release() override;
  bool screen_lost() const override { return false; }  // a 2D canvas keeps its pixels
  bool restore_screen() override { return true; }
  int present(const Surface& back, int x, int y, VerticalBlank wait,
              const Damage& changed) override;
  void fill_background(Rgb color) override;

  bool main_window_in_front() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
  int width_;
  int height_;
};

}  // namespace zarvel
