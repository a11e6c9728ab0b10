// TDirectDrawSurface: a surface the display owns. Its memory can be lost (the screen was reset)
// and it is reached through locks that can fail, so code that draws on it must cope with both.
#pragma once

#include <optional>

#include "pixels/surface.h"

namespace zarvel {

class TDirectDrawSurface {
 public:
  TDirectDrawSurface(int width, int height, PixelFormat format) : pixels_(width, height, format) {}

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  PixelFormat format() const { return pixels_.format(); }

  // Direct access for code that holds the display's side (present, screenshot, restore).
  Surface& pixels() { return pixels_; }
  const Surface& pixels() const { return pixels_; }

  // Held while the surface's memory is in use; released when it goes out of scope.
  class Lock {
   public:
    explicit Lock(const TDirectDrawSurface& owner) : owner_(&owner) { owner_->locked_ = true; }
    Lock(Lock&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Lock& operator=(Lock&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = other.owner_;
        other.owner_ = nullptr;
      }
      return *this;
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }
    // The locked pixels. Non-const access is the caller's promise that it owns the surface.
    Surface& surface() const { return const_cast<TDirectDrawSurface*>(owner_)->pixels_; }

   private:
    void release() {
      if (owner_ != nullptr) owner_->locked_ = false;
      owner_ = nullptr;
    }
    const TDirectDrawSurface* owner_;
  };

  // Fails (nullopt) while the memory is lost, while another lock is held, or when the display
  // refuses locks (a test hook of the fake display, and what a lost device does).
  std::optional<Lock> lock() const {
    if (lost_ || locked_ || locks_refused_) return std::nullopt;
    return std::optional<Lock>(std::in_place, *this);
  }
  bool locked() const { return locked_; }

  // Blits on a lost or locked surface do nothing, as the display would refuse them.
  void fill(std::uint32_t raw) {
    if (!lost_ && !locked_) pixels_.fill(raw);
  }
  void fill_rect(Rect rect, std::uint32_t raw) {
    if (!lost_ && !locked_) pixels_.fill_rect(rect, raw);
  }
  void draw_keyed(const TDirectDrawSurface& source, Rect source_rect, int x, int y) {
    if (lost_ || locked_ || source.lost_) return;
    pixels_.draw_keyed(source.pixels_, source_rect, x, y);
  }

  bool lost() const { return lost_; }
  void set_lost(bool lost) { lost_ = lost; }
  void set_locks_refused(bool refused) { locks_refused_ = refused; }

 private:
  Surface pixels_;
  bool lost_ = false;
  bool locks_refused_ = false;
  mutable bool locked_ = false;
};

}  // namespace zarvel
