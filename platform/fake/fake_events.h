// Scripted events, a recording error box and a text renderer with predictable ink, for tests
// of the loop, the surface and the frame step.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_box.h"
#include "platform/fake/fake_clock.h"
#include "platform/text_renderer.h"
#include "platform/window_event.h"

namespace zarvel {

// Hands out queued events; a wait with an empty queue advances the clock by the timeout (or
// runs `on_idle_forever` when the loop would sleep for good, which must end the loop).
class FakeEventSource final : public EventSource {
 public:
  explicit FakeEventSource(FakeClock& clock) : clock_(clock) {}
  std::optional<WindowEvent> poll() override;
  std::optional<WindowEvent> wait(std::optional<std::uint32_t> timeout_ms) override;

  std::deque<WindowEvent> queue;
  std::vector<std::optional<std::uint32_t>> waits;  // every timeout the loop waited with
  std::function<void()> on_idle_forever;
  std::function<void()> on_wait;  // at the start of every wait: something happens meanwhile

 private:
  FakeClock& clock_;
};

class RecordingErrorBox final : public ErrorBox {
 public:
  void show(std::string_view caption, std::string_view text) override {
    shown.push_back({std::string(caption), std::string(text)});
  }
  struct Box {
    std::string caption;
    std::string text;
  };
  std::vector<Box> shown;
};

// Every character is a 3 x 5 block of ink with one clear column after it, so tests can tell
// where text went; records the heights asked for.
class BlockTextRenderer final : public TextRenderer {
 public:
  const TextMask& render(std::string_view face, int pixel_height, std::string_view text) override;
  std::vector<int> heights_asked;
  int renders = 0;

 private:
  std::string text_;
  TextMask mask_;
};

}  // namespace zarvel
