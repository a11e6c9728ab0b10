// The drawn part of one frame step (clear, move, eight fists, title, caption, present to a
// fake display) on a 276 x 90 back surface in every pixel format, with the real media.
#include <benchmark/benchmark.h>

#include "app/form1_definition.h"
#include "display/dx_draw.h"
#include "display/dx_image_list.h"
#include "media/picture_record.h"
#include "platform/fake/fake_display.h"
#include "platform/fake/fake_events.h"
#include "scene/scene.h"
#include "shell/form_definition_reader.h"

namespace zarvel {
namespace {

void frame_step(benchmark::State& state) {
  const auto format = static_cast<PixelFormat>(state.range(0));
  const StoredObject definition = read_form_definition(form1_definition());
  FakeDisplay display(format);
  BlockTextRenderer text;
  TDXImageList images;
  TDXDraw draw(display, text, 96);
  images.load(definition.child("DXImageList1").properties, read_picture_record);
  images.link(draw);
  draw.set_control_size(276, 90);
  draw.loaded();
  SceneState scene;
  RandomGenerator random;
  set_up_scene(scene, images, draw, random, 1);
  draw.window_shown();
  display.presentations.reserve(1 << 20);
  for (auto _ : state) {
    if (display.presentations.size() == display.presentations.capacity())
      display.presentations.clear();
    benchmark::DoNotOptimize(draw_scene_frame(scene, draw, images, random));
  }
  state.SetLabel(std::string(traits(format).name));
}
BENCHMARK(frame_step)->DenseRange(0, 4);

}  // namespace
}  // namespace zarvel
