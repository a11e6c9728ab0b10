// Scripted events and the block text renderer.
#include "platform/fake/fake_events.h"

namespace zarvel {

// Plays queued events against the fake clock, so no wait really sleeps. wait() runs its hook
// first, and only a queue still empty then moves the clock or runs the idle hook before one last
// poll. The renderer reuses a single mask, so rendering another text overwrites the one returned
// before.
std::optional<WindowEvent> FakeEventSource::poll() {
  if (queue.empty()) return std::nullopt;
  WindowEvent event = queue.front();
  queue.pop_front();
  return event;
}

std::optional<WindowEvent> FakeEventSource::wait(std::optional<std::uint32_t> timeout_ms) {
  waits.push_back(timeout_ms);
  if (on_wait) on_wait();
  if (!queue.empty()) return poll();
  if (timeout_ms) {
    clock_.advance(*timeout_ms);
  } else if (on_idle_forever) {
    on_idle_forever();
  }
  return poll();
}

const TextMask& BlockTextRenderer::render(std::string_view, int pixel_height,
                                          std::string_view text) {
  heights_asked.push_back(pixel_height);
  if (text == text_ && mask_.width == static_cast<int>(text.size()) * 4) return mask_;
  ++renders;
  text_ = std::string(text);
  mask_.width = static_cast<int>(text.size()) * 4;
  mask_.height = 5;
  mask_.ink.assign(static_cast<std::size_t>(mask_.width) * 5, 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < mask_.width; ++x) {
      // Column 3 of every four stays clear: two characters give a width of 8 with gaps at x = 3
      // and 7.
      mask_.ink[static_cast<std::size_t>(y * mask_.width + x)] = (x % 4) < 3 ? 1 : 0;
    }
  }
  return mask_;
}

}  // namespace zarvel
