// libFuzzer target for the GIF recorder: a run of 1 to 8 frames of any pixel formats, sizes,
// scales, colours and times between them (each a new surface, or the one before with a few
// rectangles redrawn and handed as what changed), read back through giflib (each frame composed as a
// viewer shows it), must be a GIF of the first frame's shown size whose delays are each at least 2 hundredths and together the run's length
// (the last frame's 2 at least may add to it); whose frames each show one of the frames drawn,
// exactly when it has at most 256 colours and else each channel at the nearest of the fixed
// palette's levels; and whose last frame shows the last frame drawn. The recording starts at
// the first frame with pixels; only one that has none may fail, with EOSError and no file
// left. Anything else is a fault.
#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/errors.h"
#include "fuzz/writer_input.h"
#include "pixels/gif_recording.h"

namespace {

using zarvel::Rgb;

struct Drawn {
  std::vector<Rgb> colors;  // as shown in the recording's size
  bool exact = true;        // at most 256 colours
};

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::vector<Rgb>> frames;
  std::vector<int> delays;
};

// Each frame as a viewer shows it: the rectangle it holds drawn over the frame before (left in
// place), its transparent pixels showing what was there.
bool read_back(const std::string& path, Decoded& decoded) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  bool good = DGifSlurp(gif) == GIF_OK;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  std::vector<Rgb> shown(static_cast<std::size_t>(decoded.width) * decoded.height, Rgb{0, 0, 0});
  for (int i = 0; good && i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    good = map != nullptr && desc.Left >= 0 && desc.Top >= 0 && desc.Width >= 0 &&
           desc.Height >= 0 && desc.Left + desc.Width <= decoded.width &&
           desc.Top + desc.Height <= decoded.height &&
           DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK &&
           (control.DisposalMode == DISPOSE_DO_NOT || control.DisposalMode == DISPOSAL_UNSPECIFIED);
    if (!good) break;
    for (int y = 0; good && y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        if (index == control.TransparentColor) continue;
        if (index >= map->ColorCount) {
          good = false;
          break;
        }
        const GifColorType& c = map->Colors[index];
        shown[static_cast<std::size_t>(desc.Top + y) * decoded.width + desc.Left + x] =
            Rgb{c.Red, c.Green, c.Blue};
      }
    }
    decoded.frames.push_back(shown);
    decoded.delays.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return good;
}

bool has_at_most_256_colors(std::vector<Rgb> colors) {
  const auto key = [](Rgb c) { return c.red << 16 | c.green << 8 | c.blue; };
  std::sort(colors.begin(), colors.end(), [&](Rgb a, Rgb b) { return key(a) < key(b); });
  return std::unique(colors.begin(), colors.end()) - colors.begin() <= 256;
}

// Whether a frame read back shows a drawn one: the same colours, or for a frame of more than
// 256 the nearest levels, 8 of red and green (36 apart) and 4 of blue (85 apart).
bool shows(const std::vector<Rgb>& got, const Drawn& drawn) {
  if (drawn.exact) return got == drawn.colors;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::abs(got[i].red - drawn.colors[i].red) > 19 ||
        std::abs(got[i].green - drawn.colors[i].green) > 19 ||
        std::abs(got[i].blue - drawn.colors[i].blue) > 43) {
      return false;
    }
  }
  return true;
}

// How long a frame waits for the next: often less than a GIF's hundredth, sometimes longer than
// its longest delay.
std::uint32_t interval(zarvel::fuzzing::WriterInput& input) {
  switch (input.below(4)) {
    case 0: return static_cast<std::uint32_t>(input.below(10));
    case 1: return static_cast<std::uint32_t>(input.below(60));
    case 2: return static_cast<std::uint32_t>(input.byte()) * 40;
    default: return input.word() % 1'500'000;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvel::fuzzing::WriterInput input(data, size);
  const int count = 1 + input.below(8);
  std::uint32_t now = input.word();  // any start: the clock may wrap
  std::uint64_t elapsed_ms = 0;
  const std::string path = zarvel::fuzzing::temporary_path(".gif");
  std::vector<Drawn> drawn;
  int width = 0;
  int height = 0;
  bool empty = true;  // no frame with pixels so far
  zarvel::Surface last;
  int last_scale = 1;
  {
    zarvel::GifRecording recording(path);
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        const std::uint32_t wait = interval(input);
        now += wait;
        if (!empty) elapsed_ms += wait;
      }
      // A new surface, or (as the frame step draws) the one before with a few rectangles
      // redrawn, handed with those rectangles as what changed, and perhaps some that did not.
      const bool redrawn = i > 0 && input.below(2) == 0;
      const int scale = redrawn ? last_scale : 1 + input.below(3);
      zarvel::Surface surface = redrawn ? last : input.surface(24);
      if (redrawn) {
        zarvel::Damage changed;
        changed.set_bounds(surface.width(), surface.height());
        changed.clear();
        const int rects = input.below(4);
        for (int r = 0; r < rects && surface.width() > 0 && surface.height() > 0; ++r) {
          const zarvel::Rect rect{input.below(surface.width()), input.below(surface.height()),
                                  1 + input.below(surface.width()),
                                  1 + input.below(surface.height())};
          const bool paint = input.below(4) != 0;
          const std::uint32_t raw = input.word();
          for (int y = rect.top; paint && y < std::min(rect.top + rect.height, surface.height());
               ++y) {
            for (int x = rect.left; x < std::min(rect.left + rect.width, surface.width()); ++x) {
              surface.set_pixel(x, y, raw ^ static_cast<std::uint32_t>(x * y));
            }
          }
          changed.add(rect);
        }
        recording.add_frame(surface, now, scale, changed);
      } else {
        recording.add_frame(surface, now, scale);
      }
      last = surface;
      last_scale = scale;
      if (empty) {
        width = surface.width() * scale;
        height = surface.height() * scale;
        empty = width == 0 || height == 0;
        if (empty) continue;
      }
      Drawn frame{zarvel::fuzzing::shown_colors(surface, scale, width, height), true};
      frame.exact = has_at_most_256_colors(frame.colors);
      drawn.push_back(std::move(frame));
    }
    const std::uint32_t wait = interval(input);
    elapsed_ms += wait;
    try {
      recording.finish(now + wait);
    } catch (const zarvel::EOSError&) {
      if (!empty || std::filesystem::exists(path)) __builtin_trap();
      return 0;
    }
  }
  if (empty) __builtin_trap();
  Decoded gif;
  const bool read = read_back(path, gif);
  std::filesystem::remove(path);
  if (!read || gif.width != width || gif.height != height || gif.frames.empty()) __builtin_trap();

  long total = 0;
  for (const int delay : gif.delays) {
    if (delay < 2) __builtin_trap();
    total += delay;
  }
  const long length = static_cast<long>((elapsed_ms + 5) / 10);
  if (total < length || total > length + 2) __builtin_trap();
  for (const std::vector<Rgb>& frame : gif.frames) {
    if (std::none_of(drawn.begin(), drawn.end(), [&](const Drawn& d) { return shows(frame, d); }))
      __builtin_trap();
  }
  if (!shows(gif.frames.back(), drawn.back())) __builtin_trap();
  return 0;
}
