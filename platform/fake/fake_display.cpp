// The scripted display's bookkeeping.
#include "platform/fake/fake_display.h"

#include "pixels/scaling.h"

namespace zarvel {

// The step is recorded before its outcome is decided, so a step scripted to fail shows in
// `performed` too.
bool FakeDisplay::perform(DisplaySetupStep step, int, int) {
  performed.push_back(step);
  return !failing_steps.contains(step);
}

// Every attempt counts, even a refused one, which leaves `lost` set so that the caller can try
// again.
bool FakeDisplay::restore_screen() {
  ++restores;
  if (restore_fails) return false;
  lost = false;
  return true;
}

int FakeDisplay::present(const Surface& back, int x, int y, VerticalBlank wait,
                         const Damage& changed) {
  presentations.push_back({x, y, back.width(), back.height(), wait, background});
  last_presented = back;
  // A partial update is right only over a picture of the same size and scale. At scale 2 a 320 x
  // 240 surface needs `shown` at 640 x 480; after a change to scale 3 that no longer matches, so
  // `shown` is remade and written whole.
  const bool same_place = shown.width() == back.width() * scale &&
                          shown.height() == back.height() * scale &&
                          changed.width() == back.width() && changed.height() == back.height();
  // Allocates only when the size grows, as the frame step's own tests want of every display.
  last_changed.clear();
  if (last_changed.capacity() < Damage::kCapacity) last_changed.reserve(Damage::kCapacity);
  if (!same_place || changed.whole()) {
    if (!same_place) {
      shown = Surface(back.width() * scale, back.height() * scale, PixelFormat::Xrgb8888);
    }
    last_changed.push_back({0, 0, back.width(), back.height()});
  } else {
    last_changed.assign(changed.rects().begin(), changed.rects().end());
  }
  const auto row_bytes = static_cast<std::size_t>(back.width()) * 4;
  if (row_.size() < row_bytes) row_.resize(row_bytes);
  for (const Rect& rect : last_changed) {
    for (int y_in = rect.top; y_in < rect.top + rect.height; ++y_in) {
      std::byte* row = row_.data();
      // The whole row is converted once, then written `scale` times. At scale 2, a rectangle with
      // left 10 and width 5 on row 3 fills 10 pixels from column 20, byte 80, of rows 6 and 7.
      convert_rows_to_xrgb8888(back, y_in, 1, row, back.width() * 4);
      for (int copy = 0; copy < scale; ++copy) {
        std::byte* to = shown.row(y_in * scale + copy) + rect.left * scale * 4;
        blow_up_row(row, 4, scale, rect.left * scale, rect.width * scale, to);
      }
    }
  }
  return scale;
}

void FakeDisplay::fill_background(Rgb color) {
  backgrounds.push_back(color);
  background = color;
  // The screen shows the colour at once, over the last frame too.
  const std::uint32_t word = std::uint32_t{color.red} << 16 | std::uint32_t{color.green} << 8 |
                             std::uint32_t{color.blue};
  shown.fill(word);
}

}  // namespace zarvel
