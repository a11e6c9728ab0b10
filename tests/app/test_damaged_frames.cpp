// The frame step redraws and presents only what changed: held, every step, to a run of the same
// seed and the same events that redraws and presents everything. The fake display keeps what it
// showed and writes only the rectangles it is told changed, as the window's framebuffer does, so
// any place left out of the damage shows as a stale pixel on one side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "app/form1_definition.h"
#include "app/unit1.h"
#include "base/text_output.h"
#include "platform/fake/fake_program_platform.h"
#include "definition/form_definition_reader.h"

namespace zarvel {
namespace {

constexpr std::uint8_t kSpace = 0x20;

// One program on its own fakes.
struct ProgramRun {
  testing_support::FakeProgramPlatform platform;
  StringOutput errors;
  TApplication application{platform.error_box(), errors};
  std::unique_ptr<TForm1> form;

  ProgramRun(const StoredObject& definition, std::uint32_t seed, PixelFormat format, int scale) {
    CommandLine options;
    options.seed = seed;
    options.pixel_format = format;
    platform.fake_display().scale = scale;
    platform.open_window(window_settings_from(definition));
    form = std::make_unique<TForm1>(definition, platform, application, options);
    form->shown(320, 200);
  }
  void step() { form->DXTimer1Timer(form->DXTimer1, 1); }
};

// What happens to both runs before a step; the same draw of `events` decides it for both.
enum class Event { None, Resize, Restore, Palette, Repaint, BackLost, LocksRefused, Press };

Event next_event(std::mt19937& events) {
  const int roll = std::uniform_int_distribution<int>(0, 99)(events);
  if (roll < 3) return Event::Resize;
  if (roll < 5) return Event::Restore;
  if (roll < 7) return Event::Palette;
  if (roll < 9) return Event::Repaint;
  if (roll < 11) return Event::BackLost;
  if (roll < 13) return Event::LocksRefused;
  if (roll < 30) return Event::Press;
  return Event::None;
}

void apply(Event event, ProgramRun& run, std::mt19937& sizes) {
  TDXDraw& draw = run.form->DXDraw1;
  switch (event) {
    case Event::Resize: {
      // From a single pixel to larger than the window was, narrower than the title at times.
      const int width = std::uniform_int_distribution<int>(1, 420)(sizes);
      const int height = std::uniform_int_distribution<int>(1, 260)(sizes);
      draw.set_control_size(width, height);
      break;
    }
    case Event::Restore:
      run.platform.fake_display().lost = true;
      break;
    case Event::Palette: {
      // The background's entry on 8-bit surfaces, and one more.
      const auto value = static_cast<std::uint8_t>(sizes());
      for (const int entry : {100, std::uniform_int_distribution<int>(10, 245)(sizes)}) {
        draw.ColorTable[static_cast<std::size_t>(entry)] = {value, 255,
                                                            static_cast<std::uint8_t>(~value), 0};
      }
      draw.UpdatePalette();
      break;
    }
    case Event::Repaint:
      draw.repaint();
      break;
    case Event::BackLost:
      if (TDirectDrawSurface* back = draw.Surface()) back->set_lost(!back->lost());
      break;
    case Event::LocksRefused:
      if (TDirectDrawSurface* back = draw.Surface()) back->set_locks_refused(sizes() % 2 == 0);
      break;
    case Event::Press: {
      FakeKeyboard& keyboard = run.platform.keyboard_device;
      if (keyboard.is_down(kSpace)) {
        keyboard.release(kSpace);
      } else {
        keyboard.press(kSpace);
      }
      break;
    }
    case Event::None:
      break;
  }
}

bool same_bytes(const Surface& a, const Surface& b) {
  return a.width() == b.width() && a.height() == b.height() && a.pitch() == b.pitch() &&
         std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin(), b.bytes().end());
}

// The first pixel where two shown pictures differ, for the failure's message.
std::string first_difference(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
               std::to_string(a.pixel(x, y)) + " against " + std::to_string(b.pixel(x, y));
      }
    }
  }
  return "padding differs";
}

TEST(DamagedFrames, ShowWhatFullRedrawsShowEveryStep) {
  const StoredObject definition = read_form_definition(form1_definition());
  constexpr int kSteps = 400;
  std::size_t partial_presents = 0;
  for (PixelFormat format : kAllPixelFormats) {
    for (int scale : {1, 2, 3}) {
      for (std::uint32_t seed : {7u, 2024u}) {
        ProgramRun damaged(definition, seed, format, scale);
        ProgramRun full(definition, seed, format, scale);
        std::mt19937 events(seed * 31 + static_cast<std::uint32_t>(scale));
        for (int step = 0; step < kSteps; ++step) {
          const Event event = next_event(events);
          const auto size_seed = static_cast<std::uint32_t>(events());
          std::mt19937 sizes_damaged(size_seed);
          std::mt19937 sizes_full(size_seed);
          apply(event, damaged, sizes_damaged);
          apply(event, full, sizes_full);
          // The full run forgets where it drew: it clears and presents everything.
          full.form->scene.drawn.valid = false;
          damaged.step();
          full.step();

          const FakeDisplay& shown_damaged = damaged.platform.fake_display();
          const FakeDisplay& shown_full = full.platform.fake_display();
          const std::string where = std::string(traits(format).name) + " scale " +
                                    std::to_string(scale) + " seed " + std::to_string(seed) +
                                    " step " + std::to_string(step) + " event " +
                                    std::to_string(static_cast<int>(event));
          ASSERT_EQ(shown_damaged.presentations.size(), shown_full.presentations.size()) << where;
          const TDirectDrawSurface* back_damaged = damaged.form->DXDraw1.Surface();
          const TDirectDrawSurface* back_full = full.form->DXDraw1.Surface();
          ASSERT_EQ(back_damaged == nullptr, back_full == nullptr) << where;
          if (back_damaged != nullptr) {
            ASSERT_TRUE(same_bytes(back_damaged->pixels(), back_full->pixels()))
                << where << ": back surface, " +
                                first_difference(back_damaged->pixels(), back_full->pixels());
          }
          ASSERT_TRUE(same_bytes(shown_damaged.shown, shown_full.shown))
              << where << ": shown, " << first_difference(shown_damaged.shown, shown_full.shown);
          const bool partial =
              shown_damaged.last_changed.size() != 1 ||
              shown_damaged.last_changed[0] !=
                  Rect{0, 0, shown_damaged.last_presented.width(),
                       shown_damaged.last_presented.height()};
          if (partial) ++partial_presents;
        }
      }
    }
  }
  // Most presents must have been partial, or the comparison above proves little.
  EXPECT_GT(partial_presents, std::size_t{5 * 3 * 2 * kSteps / 2});
}

// The damage a frame step hands on is small: the fists' two places, the title and the caption.
TEST(DamagedFrames, AStepWithoutEventsPresentsOnlyTheChangedPlaces) {
  const StoredObject definition = read_form_definition(form1_definition());
  ProgramRun run(definition, 5, PixelFormat::Xrgb8888, 1);
  for (int step = 0; step < 3; ++step) run.step();
  std::size_t changed = 0;
  for (const Rect& rect : run.platform.fake_display().last_changed) {
    changed += static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
  }
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, std::size_t{320 * 200 / 2}) << "on a 320 x 200 surface";
}

}  // namespace
}  // namespace zarvel
