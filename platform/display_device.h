// The display beneath the drawing surface: what TDXDraw asks of the screen at each set-up step,
// how a finished back surface reaches the screen, and how the screen's loss shows. The SDL
// window implements it through one of two present paths, chosen once for the window: a renderer
// with a streaming texture, or the window's own framebuffer where OpenGL is only a software
// rasteriser or missing. The browser's canvas puts its changed parts on its 2D context; the headless run
// keeps its back surface off-screen; the fake display for tests can fail any step and lose the
// screen.
#pragma once

#include <cstdint>

#include "pixels/damage.h"
#include "pixels/pixel_format.h"
#include "pixels/surface.h"

namespace zarvel {

// The steps of the surface set-up in their order. Each one can fail; TDXDraw turns a failure
// into the error of that step (or ignores it, for the steps whose failure is not reported).
enum class DisplaySetupStep : std::uint8_t {
  LoadDriver,               // the display library
  CreateDevice,             // the display object of the default driver
  QueryInterface,           // the display object's required interface
  CooperativeLevel,         // normal, shared use (not reported)
  CreateScreenSurface,      // the screen surface
  CreateClipper,            // clipping to the visible part of the control (not reported)
  CreatePalette,            // (not reported)
  CreateBackSurfaceVideo,   // the back surface where the driver places it...
  CreateBackSurfaceSystem,  // ...or, when that fails, in system memory
  Query3DInterface,         // the 3D interfaces of the display object and back surface
  Find3DDevice,             // a usable 3D device
  Create3DDevice,           // the 3D device, in hardware or else in software
  LoadRetainedMode,         // the retained-mode library
  CreateRetainedMode,       // the retained-mode object
  CreateRetainedDevice,     // the retained-mode device on the back surface
};

enum class VerticalBlank : std::uint8_t { Wait, DontWait };

class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;

  // The screen's pixel format: the back surface's unless the user chose another.
  virtual PixelFormat screen_format() const = 0;

  // One set-up step; false when it failed. `width` and `height` are the back surface's size
  // for the steps that make surfaces.
  virtual bool perform(DisplaySetupStep step, int width, int height) = 0;
  // Releases everything the set-up steps made (after a failed set-up, and at release).
  virtual void release() = 0;

  // Whether the screen surface's memory has been lost, and the attempt to get it back.
  virtual bool screen_lost() const = 0;
  virtual bool restore_screen() = 0;

  // Puts the back surface on the screen with its top-left at (x, y) of the control's client
  // area, clipped to the visible part; the rest of the control shows the colour of the last
  // fill_background (the button face before the first one). Waits for the display's next
  // vertical blank first when asked. Returns how many of the screen's pixels each side of a
  // surface pixel took: the factor by which screenshots and recordings blow the frame up, so
  // that they save it as it was shown; 0 when it could not be shown (failures are not reported
  // otherwise). `changed` tells which parts of the back surface differ from the last present's:
  // a display that keeps what it showed may update only those, as long as the picture is the
  // same as a present of everything.
  virtual int present(const Surface& back, int x, int y, VerticalBlank wait,
                      const Damage& changed) = 0;

  // Fills the control's area with a colour, which stays the background that every later
  // present shows around the back surface: the repaint's button face, the black of restored
  // surfaces. While no surface is set up it shows at once, and is all there is to see. While
  // one is set up it shows with the next present: showing it on its own as well would cost one
  // more vertical blank, and a present follows at once (a repaint) or with the next frame (a
  // restore).
  virtual void fill_background(Rgb color) = 0;
};

}  // namespace zarvel
