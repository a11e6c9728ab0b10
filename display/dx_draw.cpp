// The drawing surface's set-up, can-draw test, presentation, resize, recovery and release.
#include "display/dx_draw.h"

#include <algorithm>
#include <new>
#include <string>

#include "base/errors.h"
#include "pixels/colors.h"

namespace zarvel {
namespace {

// The colours an 8-bit screen keeps for the system in entries 0 to 9 and 246 to 255: the
// standard palette's first eight, two of the system's own, then two more of its own and the
// standard palette's last eight.
constexpr Rgb kSystemColorsLow[2] = {{192, 220, 192}, {166, 202, 240}};   // entries 8, 9
constexpr Rgb kSystemColorsHigh[2] = {{255, 251, 240}, {160, 160, 164}};  // entries 246, 247

// The system palette as a colour table: what both of the surface's tables hold at first.
FullColorTable system_color_table() {
  FullColorTable table{};
  const auto put = [&table](std::size_t at, Rgb c) { table[at] = {c.blue, c.green, c.red, 0}; };
  for (std::size_t i = 0; i < 8; ++i) {
    put(i, kStandardColors[i].color);
    put(248 + i, kStandardColors[8 + i].color);
  }
  for (std::size_t i = 0; i < 2; ++i) {
    put(8 + i, kSystemColorsLow[i]);
    put(246 + i, kSystemColorsHigh[i]);
  }
  return table;
}

}  // namespace

TDXDraw::TDXDraw(DisplayDevice& display, TextRenderer& text_renderer, int pixels_per_inch)
    : display_(display), text_renderer_(text_renderer), pixels_per_inch_(pixels_per_inch) {
  ColorTable = system_color_table();
  DefColorTable = ColorTable;
  palette_in_force_ = palette_from(ColorTable);
}

TDXDraw::~TDXDraw() {
  Finalize();
  const std::vector<DrawListener*> listeners = listeners_;
  for (DrawListener* listener : listeners) listener->dxdraw_destroyed(*this);
}

void TDXDraw::load(const std::vector<StoredProperty>& properties) {
  control_width_ = static_cast<int>(integer_property(properties, "Width", 0));
  control_height_ = static_cast<int>(integer_property(properties, "Height", 0));
  AutoInitialize = boolean_property(properties, "AutoInitialize", AutoInitialize);
  AutoSize = boolean_property(properties, "AutoSize", AutoSize);
  surface_width_ = std::max(1, static_cast<int>(integer_property(properties, "SurfaceWidth", 0)));
  surface_height_ = std::max(1, static_cast<int>(integer_property(properties, "SurfaceHeight", 0)));
  const std::vector<std::string> options = set_property(properties, "Options");
  // std::find, not std::ranges::find: the browser build's C++ library has no ranges yet.
  const auto has = [&options](std::string_view name) {
    return std::find(options.begin(), options.end(), name) != options.end();
  };
  wait_vertical_blank_ = has("doWaitVBlank");
  center_ = has("doCenter");
}

void TDXDraw::loaded() {
  if (AutoSize) {
    surface_width_ = std::max(control_width_, 1);
    surface_height_ = std::max(control_height_, 1);
  }
}

PixelFormat TDXDraw::surface_format() const {
  return chosen_format.value_or(display_.screen_format());
}

Palette TDXDraw::palette_from(const FullColorTable& table) const {
  // Entries 10 to 245 come from the table; the system keeps the others.
  Palette palette{};
  const FullColorTable system = system_color_table();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const ColorTableEntry& entry = (i < 10 || i >= 246) ? system[i] : table[i];
    palette[i] = {entry.red, entry.green, entry.blue};
  }
  return palette;
}

void TDXDraw::UpdatePalette() {
  palette_in_force_ = palette_from(ColorTable);
  if (set_up() && back_) back_->pixels().palette() = palette_in_force_;
  damage_.mark_whole();  // every pixel may look different now
}

void TDXDraw::notify(DrawNotification notification) {
  for (DrawListener* listener : listeners_) listener->dxdraw_notify(*this, notification);
}

void TDXDraw::require(DisplaySetupStep step) {
  if (display_.perform(step, surface_width_, surface_height_)) return;
  switch (step) {
    case DisplaySetupStep::LoadDriver:
      throw Exception(format_message("%s not loaded", "DDraw.dll"));
    case DisplaySetupStep::CreateDevice:
      throw EDirectDrawError(format_message("%s cannot be initialized", "DirectDraw"));
    case DisplaySetupStep::QueryInterface:
      throw EDirectDrawError("Necessary since DirectX 6");
    case DisplaySetupStep::CreateScreenSurface:
      throw EDXDrawError(format_message("%s cannot be made", "Primary Surface"));
    case DisplaySetupStep::CreateBackSurfaceVideo:
    case DisplaySetupStep::CreateBackSurfaceSystem:
      throw EDXDrawError(format_message("%s cannot be made", "Surface"));
    case DisplaySetupStep::Query3DInterface:
      throw EIntfCastError("Interface not supported");
    case DisplaySetupStep::Find3DDevice:
      throw EDXDrawError("3D device not found");
    case DisplaySetupStep::Create3DDevice:
      throw EDXDrawError(format_message("%s cannot be made", "IDirect3DDevice3"));
    case DisplaySetupStep::LoadRetainedMode:
      throw Exception(format_message("%s not loaded", "D3DRM.dll"));
    case DisplaySetupStep::CreateRetainedMode:
      throw EDXDrawError(format_message("%s cannot be initialized", "Direct3D RetainedMode"));
    case DisplaySetupStep::CreateRetainedDevice:
      throw EDXDrawError(format_message("%s cannot be made", "IDirect3DRMDevice2"));
    case DisplaySetupStep::CooperativeLevel:
    case DisplaySetupStep::CreateClipper:
    case DisplaySetupStep::CreatePalette:
      return;  // not reported
  }
}

void TDXDraw::make_back_surface() {
  // Where the driver places it first; once more in system memory when that fails.
  if (!display_.perform(DisplaySetupStep::CreateBackSurfaceVideo, surface_width_,
                        surface_height_)) {
    require(DisplaySetupStep::CreateBackSurfaceSystem);
  }
  try {
    back_.emplace(surface_width_, surface_height_, surface_format());
  } catch (const std::bad_alloc&) {
    throw EDXDrawError(format_message("%s cannot be made", "Surface"));
  }
  back_->pixels().palette() = palette_in_force_;
  back_->pixels().fill(0);
  damage_.set_bounds(surface_width_, surface_height_);
  damage_.mark_whole();
  taken_.set_bounds(surface_width_, surface_height_);
  taken_.mark_whole();
  ++contents_generation_;
}

void TDXDraw::set_up_3d() {
  require(DisplaySetupStep::Query3DInterface);
  require(DisplaySetupStep::Find3DDevice);
  require(DisplaySetupStep::Create3DDevice);
}

void TDXDraw::window_shown() {
  if (!AutoInitialize || state_ != DrawState::Waiting) return;
  initialize();
}

void TDXDraw::initialize() {
  // Waiting while the steps run; whatever the outcome, never Waiting again.
  try {
    require(DisplaySetupStep::LoadDriver);
    require(DisplaySetupStep::CreateDevice);
    require(DisplaySetupStep::QueryInterface);
    require(DisplaySetupStep::CooperativeLevel);
    require(DisplaySetupStep::CreateScreenSurface);
    require(DisplaySetupStep::CreateClipper);
    require(DisplaySetupStep::CreatePalette);
    make_back_surface();
    set_up_3d();
    require(DisplaySetupStep::LoadRetainedMode);
    require(DisplaySetupStep::CreateRetainedMode);
    require(DisplaySetupStep::CreateRetainedDevice);
  } catch (...) {
    back_.reset();
    display_.release();
    state_ = DrawState::Failed;
    throw;
  }
  state_ = DrawState::Ready;
  notify(DrawNotification::Initialize);
  restore();
}

void TDXDraw::set_control_size(int width, int height) {
  control_width_ = width;
  control_height_ = height;
  if (!AutoSize) return;
  const int new_width = std::max(width, 1);
  const int new_height = std::max(height, 1);
  if (new_width == surface_width_ && new_height == surface_height_) return;
  surface_width_ = new_width;
  surface_height_ = new_height;
  if (!set_up()) return;  // before the set-up (or after a failed one) only remembered

  notify(DrawNotification::BackSurfaceGoing);
  canvas_.reset();
  back_.reset();
  try {
    make_back_surface();
    set_up_3d();
    require(DisplaySetupStep::CreateRetainedDevice);
  } catch (...) {
    Finalize();
    state_ = DrawState::Failed;
    throw;
  }
  notify(DrawNotification::BackSurfaceMade);
}

bool TDXDraw::CanDraw() {
  if (!set_up() || !back_) return false;
  if (display_.screen_lost()) {
    restore();
    return set_up() && !display_.screen_lost();
  }
  return true;
}

void TDXDraw::restore() {
  if (!display_.restore_screen()) return;  // tried again at the next test
  // Both surfaces cleared to pixel value 0, so the drawing area turns black: the back surface
  // here, the screen by a black fill, which the next present shows around the back surface.
  if (back_) back_->pixels().fill(0);
  damage_.mark_whole();
  ++contents_generation_;
  display_.fill_background(clBlack);
  // The linked components remake their drawables with the default table in force.
  palette_in_force_ = palette_from(DefColorTable);
  if (back_) back_->pixels().palette() = palette_in_force_;
  notify(DrawNotification::Restore);
  UpdatePalette();
}

TDirectDrawSurfaceCanvas& TDXDraw::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TDirectDrawSurfaceCanvas>(*back_, text_renderer_, pixels_per_inch_);
  }
  return *canvas_;
}

void TDXDraw::present(VerticalBlank wait) {
  if (!set_up() || !back_) return;
  if (display_.screen_lost()) {
    restore();
    if (display_.screen_lost()) return;
  }
  // Centred in the control (halved toward zero) when the surface is smaller than it.
  const int x = center_ ? (control_width_ - surface_width_) / 2 : 0;
  const int y = center_ ? (control_height_ - surface_height_) / 2 : 0;
  if (const int scale = display_.present(back_->pixels(), x, y, wait, damage_); scale > 0) {
    shown_scale_ = scale;
  }
  taken_.add_all(damage_);
  damage_.clear();
}

Damage TDXDraw::changes_since_taken() const {
  Damage changes = taken_;
  changes.add_all(damage_);
  return changes;
}

void TDXDraw::Flip() {
  present(wait_vertical_blank_ ? VerticalBlank::Wait : VerticalBlank::DontWait);
}

void TDXDraw::repaint() {
  // The button face first: all there is to see without a surface, and the background the
  // present shows around the back surface with one.
  display_.fill_background(clBtnFace);
  damage_.mark_whole();
  present(VerticalBlank::DontWait);
}

void TDXDraw::Finalize() {
  const bool was_set_up = set_up();
  state_ = DrawState::Released;
  if (was_set_up) {
    notify(DrawNotification::Finalize);
    canvas_.reset();
    back_.reset();
    display_.release();
  }
}

DrawState TDXDraw::state() const {
  if (state_ == DrawState::Ready && display_.screen_lost()) return DrawState::Lost;
  return state_;
}

}  // namespace zarvel
