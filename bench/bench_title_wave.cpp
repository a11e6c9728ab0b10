// The title's wave-and-fade draw, fast against reference, at the program's own size: a 198 x 53
// title on a 276 x 90 back surface, in every pixel format, with the phase and alpha of
// successive frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "display/direct_draw_surface.h"
#include "display/picture_collection_item.h"
#include "scene/cos_table.h"
#include "scene/title_wave.h"
#include "scene/title_wave_reference.h"

namespace zarvel {
namespace {

using WaveDraw = void (*)(const TPictureCollectionItem&, TDirectDrawSurface&, int, int, int, int,
                          int, int, int, int, int);

// A title-sized picture about half of whose pixels are black, in blocks, as letters leave them.
TPictureCollectionItem title_like_item(PixelFormat format, const Palette& palette) {
  TPictureCollectionItem item;
  item.picture.width = 198;
  item.picture.height = 53;
  item.picture.bits_per_pixel = 8;
  item.picture.colors = {{0, 0, 0, 0}, {255, 255, 255, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}};
  for (int y = 0; y < 53; ++y) {
    for (int x = 0; x < 198; ++x) {
      const bool black = (x / 6 + y / 5) % 2 == 0;
      item.picture.indices.push_back(static_cast<std::uint8_t>(black ? 0 : 1 + (x + y) % 3));
    }
  }
  item.make_drawable(format, palette);
  return item;
}

void run_title_draw(benchmark::State& state, WaveDraw draw) {
  const PixelFormat format = kAllPixelFormats[static_cast<std::size_t>(state.range(0))];
  Palette palette{};
  palette[1] = {255, 255, 255};
  palette[2] = {192, 192, 192};
  palette[3] = {128, 128, 128};
  const TPictureCollectionItem item = title_like_item(format, palette);
  TDirectDrawSurface back(276, 90, format);
  back.pixels().fill(100);
  std::uint8_t phase = 0;
  for (auto _ : state) {
    draw(item, back, 39, 18, 198, 53, 0, 7, 75, 2 * phase, title_alpha(phase));
    phase = static_cast<std::uint8_t>(phase - 1);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(traits(format).name));
  state.SetItemsProcessed(state.iterations() * 198 * 53);
}

void BM_TitleWaveFast(benchmark::State& state) { run_title_draw(state, &draw_wave_alpha); }
void BM_TitleWaveReference(benchmark::State& state) {
  run_title_draw(state, &draw_wave_alpha_reference);
}

BENCHMARK(BM_TitleWaveFast)->DenseRange(0, 4);
BENCHMARK(BM_TitleWaveReference)->DenseRange(0, 4);

}  // namespace
}  // namespace zarvel
