// The drawn part of one frame step (clear, move, eight fists, title, caption, present to a
// display that shows nothing) with the real media, in every pixel format at every size of
// bench_sizes.h (frame_step/WxH/BITS): how the step's cost grows with the surface.
#include <benchmark/benchmark.h>

#include "app/form1_definition.h"
#include "bench/bench_sizes.h"
#include "definition/form_definition_reader.h"
#include "display/dx_draw.h"
#include "display/dx_image_list.h"
#include "media/picture_record.h"
#include "platform/fake/fake_events.h"
#include "platform/headless_display.h"
#include "scene/scene.h"

namespace zarvel {
namespace {

void run_frame_step(benchmark::State& state, BenchSize size, PixelFormat format) {
  const StoredObject definition = read_form_definition(form1_definition());
  HeadlessDisplay display(format);
  BlockTextRenderer text;
  TDXImageList images;
  TDXDraw draw(display, text, 96);
  images.load(definition.child("DXImageList1").properties, read_picture_record);
  images.link(draw);
  draw.set_control_size(size.width, size.height);
  draw.loaded();
  SceneState scene;
  RandomGenerator random;
  set_up_scene(scene, images, draw, random, 1);
  draw.window_shown();
  for (auto _ : state) {
    benchmark::DoNotOptimize(draw_scene_frame(scene, draw, images, random));
  }
  state.SetLabel(std::string(traits(format).name));
}

const bool kRegistered = [] {
  for (const BenchSize size : kBenchSizes) {
    for (const PixelFormat format : kAllPixelFormats) {
      benchmark::RegisterBenchmark(
          ("frame_step/" + size_name(size) + "/" + bits_name(format)).c_str(), run_frame_step, size,
          format)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace zarvel
