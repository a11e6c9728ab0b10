// TDXDraw: the drawing surface's life cycle. Waits for the window's first showing, sets its
// surfaces up once (every failing step raises its own error), answers the can-draw test,
// presents finished frames, replaces the back surface when the control's size changes,
// recovers from a lost screen and releases everything at the end. Components linked to it
// (the image list) are told of each of these events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "definition/stored_object.h"
#include "display/direct_draw_surface.h"
#include "display/surface_canvas.h"
#include "pixels/damage.h"
#include "pixels/picture.h"
#include "platform/display_device.h"

namespace zarvel {

class TDXDraw;

enum class DrawNotification : std::uint8_t {
  Initialize,        // the surface has been set up
  Restore,           // the surfaces have been restored after a loss (and at set-up's end)
  BackSurfaceGoing,  // the back surface is being replaced after a size change
  BackSurfaceMade,   // its replacement is there
  Finalize,          // the surface is being released
};

// A component linked to the surface. Either side may go first: a listener that goes first
// unlinks itself, and the surface tells its listeners when it goes.
class DrawListener {
 public:
  virtual ~DrawListener() = default;
  virtual void dxdraw_notify(TDXDraw& sender, DrawNotification notification) = 0;
  // The surface is being destroyed; the link is gone after this.
  virtual void dxdraw_destroyed(TDXDraw& sender) = 0;
};

// The surface's life cycle. Waiting: the set-up has not been tried (the window has not been
// shown yet); Ready: set up; Lost: set up, but the screen's memory is gone until a restore
// brings it back; Failed: the set-up, or the replacement of the back surface after a resize,
// raised an error, and the surface stays without a picture; Released: gone for good. Only
// Waiting leads to a set-up, so the surface is set up at most once per run.
enum class DrawState : std::uint8_t { Waiting, Ready, Lost, Failed, Released };

class TDXDraw {
 public:
  TDXDraw(DisplayDevice& display, TextRenderer& text_renderer, int pixels_per_inch);
  ~TDXDraw();
  TDXDraw(const TDXDraw&) = delete;
  TDXDraw& operator=(const TDXDraw&) = delete;

  // Stored settings: Width, Height (the design-time control size), AutoInitialize, AutoSize,
  // SurfaceWidth, SurfaceHeight, Options.
  void load(const std::vector<StoredProperty>& properties);
  // Loading complete: the control's size becomes the surface size; waits for the showing.
  void loaded();

  bool AutoInitialize = true;
  bool AutoSize = true;
  // The back surface's format; the screen's unless chosen (--bpp).
  std::optional<PixelFormat> chosen_format;

  // The current and the default colour table, and the palette made from them for 8-bit
  // surfaces (the system's reserved entries 0-9 and 246-255 kept).
  FullColorTable ColorTable{};
  FullColorTable DefColorTable{};
  void UpdatePalette();
  const Palette& palette() const { return palette_in_force_; }

  void add_listener(DrawListener& listener) { listeners_.push_back(&listener); }
  void remove_listener(DrawListener& listener) { std::erase(listeners_, &listener); }

  // The control: its size follows the window's client area.
  int Width() const { return control_width_; }
  int Height() const { return control_height_; }
  void set_control_size(int width, int height);

  // The window has been shown: the first time, with AutoInitialize, the surface is set up.
  // A set-up error is raised from here after everything made so far has been released.
  void window_shown();

  bool CanDraw();
  // The back surface; exists while set up.
  TDirectDrawSurface* Surface() { return back_ ? &*back_ : nullptr; }
  int SurfaceWidth() const { return surface_width_; }
  int SurfaceHeight() const { return surface_height_; }
  PixelFormat surface_format() const;

  // The back surface's canvas: the same object every frame, made on first use.
  TDirectDrawSurfaceCanvas& Canvas();

  // Presents the back surface (centred; after the vertical blank with doWaitVBlank). Does
  // nothing unless set up and idle; a lost screen is restored first, and while it stays lost
  // nothing is presented.
  void Flip();
  // The system asks for a repaint: the control filled with the button face, then the last
  // frame presented again as Flip does, without waiting for the vertical blank.
  void repaint();
  // Releases the surface for good (the window is being destroyed).
  void Finalize();

  // What changed on the back surface since the last present: the frame step adds what it
  // redraws; a new back surface, a restore, a palette or a repaint make it whole. The present
  // hands it to the display, which may show only those parts, and then it is cleared.
  Damage& damage() { return damage_; }
  // What changed on the back surface since frame_taken() was last called: the damage of the
  // presents since then, and what is not presented yet. The frame step hands it to the frame
  // sinks with the frame.
  Damage changes_since_taken() const;
  void frame_taken() { taken_.clear(); }
  // Counts the times the back surface's pixels were replaced or cleared behind the frame
  // step's back (a new surface, a restore): the frame step redraws everything when it moved.
  std::uint64_t contents_generation() const { return contents_generation_; }

  // The scale the display said the last shown frame took (each surface pixel a block of that
  // many screen pixels a side; 1 before the first): the scale at which screenshots and
  // recordings save the frame, as it was shown.
  int shown_scale() const { return shown_scale_; }

  // Lost is Ready with the screen's memory gone, which the display reports: it can happen at
  // any moment, so it is not kept here but asked for.
  DrawState state() const;

 private:
  void initialize();
  bool set_up() const { return state_ == DrawState::Ready; }
  void make_back_surface();
  void set_up_3d();
  // Recovery after the screen's loss: both surfaces cleared to 0, the drawables remade.
  void restore();
  // Flip's and the repaint's present.
  void present(VerticalBlank wait);
  void notify(DrawNotification notification);
  Palette palette_from(const FullColorTable& table) const;
  void require(DisplaySetupStep step);

  DisplayDevice& display_;
  TextRenderer& text_renderer_;
  int pixels_per_inch_;
  std::vector<DrawListener*> listeners_;

  int control_width_ = 0;
  int control_height_ = 0;
  int surface_width_ = 1;
  int surface_height_ = 1;
  bool wait_vertical_blank_ = false;
  bool center_ = false;

  // Waiting, Ready, Failed or Released (Lost comes from the display). A set-up or a release
  // in progress shows as not Ready: Waiting until the set-up has succeeded, Released from the
  // release's first step on, so nothing draws or presents meanwhile.
  DrawState state_ = DrawState::Waiting;

  std::optional<TDirectDrawSurface> back_;
  std::unique_ptr<TDirectDrawSurfaceCanvas> canvas_;
  Palette palette_in_force_{};
  Damage damage_;
  Damage taken_;  // the presents' damage since frame_taken()
  std::uint64_t contents_generation_ = 0;
  int shown_scale_ = 1;
};

}  // namespace zarvel
