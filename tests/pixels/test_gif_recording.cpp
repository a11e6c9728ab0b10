// The GIF recording, read back through giflib's own decoder: every pixel format recorded exactly
// as shown, frames of more than 256 colours reduced to the fixed palette, the delays adding up
// to the run, the loop, the size kept, and failures named with their reason.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "pixels/damage.h"
#include "pixels/gif_recording.h"
#include "pixels/surface.h"
#include "tests/support/pixel_format_names.h"
#include "tests/support/test_files.h"

namespace zarvel {
namespace {

using testing_support::failure_of;
using testing_support::temporary_file;

// Records surfaces to a temporary GIF, decodes the file with giflib into plain colours and delays,
// and compares these with what the surfaces display. surface_of makes the input, GifRecording
// writes it, decode reads it back, and shown gives the expected colours in the same row order, so
// whole frames compare as vectors. A recording takes its frames with their times, then finish with
// the end time, and the file is decoded only after that. Tests that create a file remove it or
// check that the recording has done so.
struct DecodedFrame {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  // Stays -1 when the frame has no graphics control block, a value no stored delay can have.
  int delay = -1;
};

struct Decoded {
  std::string version;
  int width = 0;
  int height = 0;
  bool loops_forever = false;
  std::vector<DecodedFrame> frames;
};

Decoded decode(const std::filesystem::path& path) {
  Decoded decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "giflib cannot open " << path << ": " << GifErrorString(error);
    return decoded;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return decoded;
  }
  std::ifstream header(path, std::ios::binary);
  decoded.version.resize(6);
  header.read(decoded.version.data(), 6);
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  std::vector<Rgb> screen;  // what the images so far show
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount == 3) {
        const GifByteType* loop = image.ExtensionBlocks[e + 1].Bytes;
        decoded.loops_forever = i == 0 && loop[0] == 1 && loop[1] == 0 && loop[2] == 0;
      }
    }
    // Each image is drawn onto what the ones before left ("do not dispose"), its transparent
    // pixels leaving that as it is: the frame is the whole screen then, as a viewer shows it.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DecodedFrame frame;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    frame.width = gif->SWidth;
    frame.height = gif->SHeight;
    const GifImageDesc& place = image.ImageDesc;
    EXPECT_TRUE(place.Left >= 0 && place.Top >= 0 && place.Left + place.Width <= gif->SWidth &&
                place.Top + place.Height <= gif->SHeight);
    const ColorMapObject* map = place.ColorMap ? place.ColorMap : gif->SColorMap;
    screen.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    for (int y = 0; y < place.Height; ++y) {
      for (int x = 0; x < place.Width; ++x) {
        const int index = image.RasterBits[y * place.Width + x];
        if (index == control.TransparentColor) continue;
        if (index >= map->ColorCount) {
          ADD_FAILURE() << "index " << index << " past the palette of " << map->ColorCount;
          continue;
        }
        const GifColorType& c = map->Colors[index];
        screen[static_cast<std::size_t>((place.Top + y) * frame.width + place.Left + x)] = {
            c.Red, c.Green, c.Blue};
      }
    }
    frame.pixels = screen;
    decoded.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

std::vector<Rgb> shown(const Surface& surface) {
  std::vector<Rgb> pixels;
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      // Raw pixel values are turned into the colours a viewer would see, so surfaces of any format
      // can be compared with the decoded GIF.
      pixels.push_back(displayed_color(surface.format(), surface.palette(), surface.pixel(x, y)));
    }
  }
  return pixels;
}

// A surface whose pixels take `colors` different raw values (within what the format holds).
Surface surface_of(PixelFormat format, int width, int height, std::uint32_t seed, int colors) {
  Surface surface(width, height, format);
  for (std::size_t i = 0; i < 256; ++i) {
    // Red equals the index, so all 256 entries differ even though green wraps around (37 * 7 = 259
    // becomes 3).
    surface.palette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                            static_cast<std::uint8_t>(255 - i)};
  }
  // The shift is done in 64 bits because shifting a 32-bit 1 by 32 is undefined. 8 bits per pixel
  // give 0xFF, 32 give 0xFFFFFFFF.
  const auto mask =
      static_cast<std::uint32_t>((std::uint64_t{1} << traits(format).bits_per_pixel) - 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto which = static_cast<std::uint32_t>((y * width + x) % colors);
      // The multiplier is odd, so different inputs stay different in the low bits that the mask
      // keeps, as long as `colors` is no more than the format's number of raw values. The seed
      // shifts the sequence, giving each frame other values.
      surface.set_pixel(x, y, ((which + seed) * 0x9E3779B9u) & mask);
    }
  }
  return surface;
}

// A frame of a recording as it is expected back: which of the pictures drawn, and its delay.
struct Expected {
  int picture;
  int delay;
};

struct PaceCase {
  const char* name;
  std::vector<std::uint32_t> times;  // when each frame is drawn, in ms
  std::vector<int> pictures;         // which picture each shows (all different when empty)
  std::uint32_t end;                 // when the recording is finished
  std::vector<Expected> expected;
};

// The frames of a recording, each decoded frame the index of the drawn picture it equals.
std::vector<Expected> recorded(const PaceCase& c, const std::vector<Surface>& pictures) {
  const auto path = temporary_file("pace.gif");
  {
    GifRecording recording(path.string());
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      recording.add_frame(pictures[c.pictures.empty() ? i : static_cast<std::size_t>(c.pictures[i])],
                          c.times[i]);
    }
    recording.finish(c.end);
  }
  std::vector<Expected> frames;
  for (const DecodedFrame& frame : decode(path).frames) {
    int which = -1;
    for (std::size_t p = 0; p < pictures.size() && which < 0; ++p) {
      if (frame.pixels == shown(pictures[p])) which = static_cast<int>(p);
    }
    frames.push_back({which, frame.delay});
  }
  std::filesystem::remove(path);
  return frames;
}

std::string text_of(const std::vector<Expected>& frames) {
  std::string text;
  for (const Expected& frame : frames) {
    text += std::to_string(frame.picture) + ":" + std::to_string(frame.delay) + " ";
  }
  return text;
}

// No delay under 2 hundredths: a frame drawn sooner after the one before takes its place, a
// frame showing the same picture merges into it, and the delays, rounded from the first frame
// on, add up to the recording's length; the last one is its own.
TEST(GifPace, FramesTooSoonOrTheSameMergeAndTheDelaysAddUpToTheRun) {
  const std::uint32_t wrap = 0xFFFFFFF0u;  // the clock wraps around: only differences count
  const PaceCase cases[] = {
      // 60 frames a second: 100 ms of them, cs 0 2 3 5 7 8 10, then 12 at the end.
      {"sixty a second", {0, 17, 33, 50, 67, 83, 100}, {}, 117,
       {{0, 2}, {2, 3}, {3, 2}, {5, 3}, {6, 2}}},
      {"sixty a second, the clock wrapping", {wrap, wrap + 17, wrap + 33, wrap + 50}, {},
       wrap + 60, {{0, 2}, {2, 3}, {3, 2}}},
      // 2 ms apart, as fast as a headless run: each frame the last drawn of its 2 hundredths.
      {"every 2 ms", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26}, {}, 30,
       {{7, 2}, {13, 2}}},
      {"one frame", {5}, {}, 5, {{0, 2}}},
      {"the last frame shown until the end", {0, 30, 60}, {}, 1060, {{0, 3}, {1, 3}, {2, 100}}},
      {"the last frame drawn at the end", {0, 30}, {}, 30, {{0, 3}, {1, 2}}},
      {"the same picture merges", {0, 20, 40, 60, 80}, {0, 0, 0, 1, 1}, 100, {{0, 6}, {1, 4}}},
      {"the same picture again after another", {0, 20, 40}, {0, 1, 0}, 60,
       {{0, 2}, {1, 2}, {0, 2}}},
      // Longer than the longest delay (655.35 s): the rest in another frame of it.
      {"shown for 700 s", {0, 700'000}, {}, 700'020, {{0, 65535}, {0, 4465}, {1, 2}}},
  };
  for (const PaceCase& c : cases) {
    std::vector<Surface> pictures;
    for (std::uint32_t i = 0; i < c.times.size(); ++i) {
      pictures.push_back(surface_of(PixelFormat::Rgb565, 7, 3, i, 5));
    }
    const std::vector<Expected> got = recorded(c, pictures);
    EXPECT_EQ(text_of(got), text_of(c.expected)) << c.name;
  }
}

// A long run at a window's rates: every delay at least 2, together the run's length.
TEST(GifPace, LongRunsAtTheRatesOfWindowsAddUpAndNeverGoUnderTwo) {
  struct Rate {
    double frames_a_second;
    int longest;  // delay: frames merge only as far as they must
  };
  for (const Rate rate : {Rate{60, 3}, Rate{144, 3}, Rate{500, 2}, Rate{30, 4}}) {
    PaceCase c{"", {}, {}, 0, {}};
    for (int i = 0; i < 600; ++i) {
      c.times.push_back(static_cast<std::uint32_t>(i * 1000 / rate.frames_a_second + 0.5));
    }
    c.end = static_cast<std::uint32_t>(600 * 1000 / rate.frames_a_second + 0.5);
    std::vector<Surface> pictures;
    for (std::uint32_t i = 0; i < 600; ++i) {
      pictures.push_back(surface_of(PixelFormat::Rgb565, 4, 2, i, 3));
    }
    const std::vector<Expected> got = recorded(c, pictures);
    int total = 0;
    for (const Expected& frame : got) {
      EXPECT_GE(frame.delay, 2) << rate.frames_a_second << " Hz: " << text_of(got);
      EXPECT_LE(frame.delay, rate.longest) << rate.frames_a_second << " Hz: " << text_of(got);
      total += frame.delay;
    }
    // The last frame's at least 2 may add to the run's length; nothing else does.
    const int length = static_cast<int>((c.end + 5) / 10);
    EXPECT_GE(total, length) << rate.frames_a_second;
    EXPECT_LE(total, got.back().delay == 2 ? length + 2 : length) << rate.frames_a_second;
    EXPECT_EQ(got.back().picture, 599) << "the last frame drawn is the last recorded";
  }
}

class GifEveryFormat : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(GifEveryFormat, RecordsEveryFrameExactlyAsShownWithItsDelay) {
  const PixelFormat format = GetParam();
  // An odd width, so that rows are padded; 256 colours in the first frame (the most a palette
  // holds), a handful in the others; a clock that wraps around between frames.
  const int counts[] = {256, 2, 1, 17};
  const std::uint32_t times[] = {0xFFFFFFF0u, 0xFFFFFFF0u + 20, 45 - 16, 70 - 16};
  std::vector<Surface> frames;
  const auto path = temporary_file("every.gif");
  {
    GifRecording recording(path.string());
    for (int i = 0; i < 4; ++i) {
      const int colors = format == PixelFormat::Indexed8 ? std::min(counts[i], 256) : counts[i];
      frames.push_back(surface_of(format, 37, 9, static_cast<std::uint32_t>(i), colors));
      recording.add_frame(frames.back(), times[i]);
    }
    recording.finish(times[3] + 1000);
    EXPECT_EQ(recording.frames(), 4u);
  }
  const Decoded gif = decode(path);
  EXPECT_EQ(gif.version, "GIF89a");
  EXPECT_TRUE(gif.loops_forever);
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.width, 37);
  EXPECT_EQ(gif.height, 9);
  const int delays[] = {2, 3, 2, 100};  // from 0, 20, 45, 70 ms to 1070 ms
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gif.frames[i].pixels, shown(frames[i])) << "frame " << i;
    EXPECT_EQ(gif.frames[i].delay, delays[i]) << "frame " << i;
  }
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(GifRecording, GifEveryFormat, ::testing::ValuesIn(kAllPixelFormats),
                         [](const auto& test) { return pixel_format_name(test.param); });

TEST(GifRecording, AFrameOfMoreThan256ColoursTakesTheNearestOfTheFixedPalette) {
  Surface gradient(64, 32, PixelFormat::Xrgb8888);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Red follows x and green follows y, so all 64 * 32 = 2048 pixels have different colours,
      // far more than a GIF palette can hold.
      gradient.set_pixel(x, y, static_cast<std::uint32_t>((x * 4) << 16 | (y * 8) << 8 | (x + y)));
    }
  }
  const auto path = temporary_file("many.gif");
  {
    GifRecording recording(path.string());
    recording.add_frame(gradient, 0);
    recording.finish(10);
  }
  const Decoded gif = decode(path);
  ASSERT_EQ(gif.frames.size(), 1u);
  const std::vector<Rgb> original = shown(gradient);
  const auto levels_of = [](int count) {
    std::vector<int> values;
    // Evenly spaced values from 0 to 255, rounded to the nearest: eight levels give 0, 36, 73,
    // 109, 146, 182, 219, 255 and four give 0, 85, 170, 255. Together 8 * 8 * 4 = 256 palette
    // entries.
    for (int i = 0; i < count; ++i) values.push_back((i * 255 + (count - 1) / 2) / (count - 1));
    return values;
  };
  // The distance from a value to the nearest of the levels (a value half-way between two may
  // take either).
  const auto distance_to_nearest = [](const std::vector<int>& values, int value) {
    int best = 255;
    for (int level : values) best = std::min(best, std::abs(level - value));
    return best;
  };
  const std::vector<int> eight = levels_of(8);
  const std::vector<int> four = levels_of(4);
  const auto is_level = [](const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
  };
  for (std::size_t i = 0; i < original.size(); ++i) {
    const Rgb& got = gif.frames[0].pixels[i];
    const Rgb& want = original[i];
    ASSERT_TRUE(is_level(eight, got.red) && is_level(eight, got.green) && is_level(four, got.blue))
        << i;
    // Distances are compared instead of levels because of ties: a red of 164 lies 18 from both 146
    // and 182, and either is right.
    EXPECT_EQ(std::abs(got.red - want.red), distance_to_nearest(eight, want.red)) << i;
    EXPECT_EQ(std::abs(got.green - want.green), distance_to_nearest(eight, want.green)) << i;
    EXPECT_EQ(std::abs(got.blue - want.blue), distance_to_nearest(four, want.blue)) << i;
  }
  std::filesystem::remove(path);
}

// A frame shown at a scale is recorded as shown: each pixel a block. The recording keeps the
// first frame's shown size when the scale changes.
TEST(GifRecording, RecordsScaledFramesInBlocks) {
  const Surface first = surface_of(PixelFormat::Rgb565, 5, 3, 1, 7);
  const Surface second = surface_of(PixelFormat::Indexed8, 5, 3, 2, 7);
  const auto path = temporary_file("scaled.gif");
  {
    GifRecording recording(path.string());
    // The first frame fixes the size at 5 * 3 by 3 * 3, which is 15 by 9. At scale 4 the second
    // would be 20 by 12 and loses its right and bottom edges; at scale 2 the third covers only 10
    // by 6.
    recording.add_frame(first, 0, 3);
    recording.add_frame(second, 20, 4);
    recording.add_frame(first, 40, 2);
    recording.finish(60);
  }
  const Decoded gif = decode(path);
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.width, 15);
  EXPECT_EQ(gif.height, 9);
  const std::vector<Rgb> first_shown = shown(first);
  const std::vector<Rgb> second_shown = shown(second);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 15; ++x) {
      const auto at = static_cast<std::size_t>(y * 15 + x);
      EXPECT_EQ(gif.frames[0].pixels[at], first_shown[static_cast<std::size_t>(y / 3 * 5 + x / 3)])
          << x << "," << y;
      EXPECT_EQ(gif.frames[1].pixels[at], second_shown[static_cast<std::size_t>(y / 4 * 5 + x / 4)])
          << x << "," << y;
      // Outside the 10 by 6 area the frame must be black, with nothing left over from the frame
      // before.
      const Rgb smaller =
          x < 10 && y < 6 ? first_shown[static_cast<std::size_t>(y / 2 * 5 + x / 2)] : Rgb{0, 0, 0};
      EXPECT_EQ(gif.frames[2].pixels[at], smaller) << x << "," << y;
    }
  }
  std::filesystem::remove(path);
}

TEST(GifRecording, KeepsTheFirstFramesSizeCuttingOffOrPaddingWithBlack) {
  const Surface first = surface_of(PixelFormat::Rgb565, 6, 4, 1, 5);
  // Larger than the first frame in both directions, and the next one smaller in both, so cutting
  // off and padding are each tested across and down.
  const Surface larger = surface_of(PixelFormat::Rgb565, 9, 7, 2, 5);
  const Surface smaller = surface_of(PixelFormat::Rgb565, 3, 2, 3, 5);
  const auto path = temporary_file("sizes.gif");
  {
    GifRecording recording(path.string());
    recording.add_frame(first, 0);
    recording.add_frame(larger, 20);
    recording.add_frame(smaller, 40);
    recording.finish(60);
  }
  const Decoded gif = decode(path);
  ASSERT_EQ(gif.frames.size(), 3u);
  const std::vector<Rgb> large_shown = shown(larger);
  const std::vector<Rgb> small_shown = shown(smaller);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const auto at = static_cast<std::size_t>(y * 6 + x);
      // The source index uses the larger surface's own width of 9, since cropping keeps the top
      // left corner of each row.
      EXPECT_EQ(gif.frames[1].pixels[at], large_shown[static_cast<std::size_t>(y * 9 + x)]);
      const Rgb padded =
          x < 3 && y < 2 ? small_shown[static_cast<std::size_t>(y * 3 + x)] : Rgb{0, 0, 0};
      EXPECT_EQ(gif.frames[2].pixels[at], padded) << x << "," << y;
    }
  }
  std::filesystem::remove(path);
}

// A GIF has no picture of no pixels: the recording starts with the first frame that has some,
// and its time from there; a later frame of none shows black.
TEST(GifRecording, StartsWithTheFirstFrameThatHasPixels) {
  const Surface first = surface_of(PixelFormat::Rgb565, 5, 3, 1, 7);
  const auto path = temporary_file("empty.gif");
  {
    GifRecording recording(path.string());
    recording.add_frame(Surface(0, 0, PixelFormat::Rgb565), 0);
    recording.add_frame(Surface(4, 0, PixelFormat::Rgb565), 500);
    recording.add_frame(first, 1000);
    recording.add_frame(Surface(0, 2, PixelFormat::Rgb565), 1030);
    recording.finish(1050);
  }
  const Decoded gif = decode(path);
  EXPECT_EQ(gif.width, 5);
  EXPECT_EQ(gif.height, 3);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].pixels, shown(first));
  EXPECT_EQ(gif.frames[1].pixels, std::vector<Rgb>(15, Rgb{0, 0, 0}));
  EXPECT_EQ(gif.frames[0].delay, 3);
  EXPECT_EQ(gif.frames[1].delay, 2);

  // (a new name: a recording that fails keeps the file already there)
  const std::filesystem::path empty = path.string() + "-none.gif";
  GifRecording none(empty.string());
  none.add_frame(Surface(0, 0, PixelFormat::Xrgb8888), 0);
  EXPECT_EQ(failure_of([&] { none.finish(100); }),
            "No frame was drawn, so there is no recording for " + empty.string());
  EXPECT_FALSE(std::filesystem::exists(empty));
}

// How the file holds each frame: where its image lies, whether it has a palette of its own and
// how many of its pixels are the transparent index.
struct StoredImage {
  int left, top, width, height;
  bool own_palette;
  int transparent_pixels;
};

std::vector<StoredImage> stored_images(const std::filesystem::path& path) {
  std::vector<StoredImage> images;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read " << path;
    if (gif != nullptr) DGifCloseFile(gif, &error);
    return images;
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    const int count = d.Width * d.Height;
    images.push_back({d.Left, d.Top, d.Width, d.Height, d.ColorMap != nullptr,
                      static_cast<int>(std::count(image.RasterBits, image.RasterBits + count,
                                                  control.TransparentColor))});
  }
  DGifCloseFile(gif, &error);
  return images;
}

TEST(GifRecording, WritesOnlyTheRectangleThatChangedInTheFilesPaletteWhereItHoldsTheColours) {
  // A picture of a few colours; then a small square of it changed, in its own colours; then a
  // larger one in a colour the first picture does not have; then the same picture again. All
  // of them in the file's one palette.
  for (const PixelFormat format : kAllPixelFormats) {
    SCOPED_TRACE(pixel_format_name(format));
    Surface first = surface_of(format, 40, 30, 1, 6);
    Surface second = first;
    for (int y = 10; y < 14; ++y) {
      for (int x = 5; x < 12; ++x) second.set_pixel(x, y, first.pixel(x + 1, y + 3));
    }
    Surface third = second;
    const std::uint32_t other = format == PixelFormat::Indexed8 ? 250u : 0x5u;
    for (int y = 2; y < 25; ++y) {
      for (int x = 20 + y % 3; x < 33; ++x) third.set_pixel(x, y, other);
    }
    const auto path = temporary_file("changed.gif");
    {
      GifRecording recording(path.string());
      recording.add_frame(first, 0);
      recording.add_frame(second, 100);
      recording.add_frame(third, 200);
      recording.add_frame(first, 300);
      recording.finish(400);
    }
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.frames.size(), 4u);
    EXPECT_EQ(decoded.frames[1].pixels, shown(second));
    EXPECT_EQ(decoded.frames[2].pixels, shown(third));
    EXPECT_EQ(decoded.frames[3].pixels, shown(first));
    const std::vector<StoredImage> images = stored_images(path);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ((std::vector<int>{images[0].left, images[0].top, images[0].width, images[0].height}),
              (std::vector<int>{0, 0, 40, 30}));
    EXPECT_FALSE(images[0].own_palette);
    // The second changes inside columns 5 to 11 of rows 10 to 13 only: some of them may keep
    // their colour, and are transparent then.
    const StoredImage& small = images[1];
    EXPECT_TRUE(small.left >= 5 && small.top >= 10 && small.left + small.width <= 12 &&
                small.top + small.height <= 14)
        << small.left << "," << small.top << " " << small.width << "x" << small.height;
    EXPECT_FALSE(small.own_palette) << "its colours are all in the first frame";
    const StoredImage& large = images[2];
    EXPECT_TRUE(large.left >= 20 && large.top >= 2 && large.left + large.width <= 33 &&
                large.top + large.height <= 25);
    // A colour the first frame does not have joins the file's palette, which has room.
    EXPECT_FALSE(large.own_palette);
    EXPECT_GT(large.transparent_pixels, 0) << "the pixels of the box that keep their colour";
  }
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Told what changed, the recording reads only those rectangles: told the truth (or more), it
// writes the file it writes when told nothing, byte for byte, at every scale; told less, what
// it was not told of stays out of the file.
TEST(GifRecording, LooksOnlyWhereTheFrameIsSaidToHaveChanged) {
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    Surface frame = surface_of(PixelFormat::Rgb565, 50, 40, 3, 12);
    std::vector<Surface> frames{frame};
    std::vector<std::vector<Rect>> said{{}};
    std::vector<Rect> moved;  // what actually changed in each frame
    for (int i = 1; i < 12; ++i) {
      const Rect spot{(i * 7) % 40, (i * 5) % 30, 6 + i % 4, 5};
      for (int y = spot.top; y < spot.top + spot.height; ++y) {
        for (int x = spot.left; x < spot.left + spot.width; ++x) {
          frame.set_pixel(x, y, frame.pixel((x + i) % 50, (y + 2 * i) % 40));
        }
      }
      frames.push_back(frame);
      said.push_back({spot, Rect{0, 0, 3, 3}});  // and one that did not change
    }
    const auto record = [&](const char* name, bool told, std::size_t left_out) {
      const auto path = temporary_file(name);
      GifRecording recording(path.string());
      for (std::size_t i = 0; i < frames.size(); ++i) {
        Damage changed;
        changed.set_bounds(50, 40);
        changed.clear();
        if (i != left_out) {
          for (const Rect& rect : said[i]) changed.add(rect);
        }
        if (told && i > 0) {
          recording.add_frame(frames[i], static_cast<std::uint32_t>(100 * i), scale, changed);
        } else {
          recording.add_frame(frames[i], static_cast<std::uint32_t>(100 * i), scale);
        }
      }
      recording.finish(100 * static_cast<std::uint32_t>(frames.size()));
      return path;
    };
    const auto whole = record("whole.gif", false, 0);
    EXPECT_EQ(file_bytes(record("told.gif", true, 0)), file_bytes(whole));
    // Frame 5's change left out: frame 5 is frame 4 again, which goes on showing for both, and
    // frame 6 shows its own change but never frame 5's.
    const Decoded partial = decode(record("partial.gif", true, 5));
    const Decoded expected = decode(whole);
    ASSERT_EQ(partial.frames.size() + 1, expected.frames.size());
    EXPECT_EQ(partial.frames[4].pixels, expected.frames[4].pixels);
    EXPECT_EQ(partial.frames[4].delay, 20);
    EXPECT_NE(partial.frames[5].pixels, expected.frames[6].pixels);
    EXPECT_NE(partial.frames[5].pixels, expected.frames[4].pixels);
  }
}

TEST(GifRecording, NoisyFramesChangedHereAndThereReadBackExactly) {
  // Frames large and noisy enough that the code table fills and starts again many times, with
  // still pixels scattered among changed ones, in palettes of every size.
  for (const int colors : {2, 3, 5, 9, 17, 33, 65, 129, 255}) {
    SCOPED_TRACE(colors);
    std::vector<Surface> frames{surface_of(PixelFormat::Xrgb8888, 160, 120, 7, colors)};
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(colors);
    for (int f = 1; f < 4; ++f) {
      Surface next = frames.back();
      for (int y = 0; y < next.height(); ++y) {
        for (int x = 0; x < next.width(); ++x) {
          state = state * 1103515245u + 12345u;
          if ((state >> 16) % 3 == 0) next.set_pixel(x, y, frames[0].pixel((x * 7 + f) % 160, y));
        }
      }
      frames.push_back(std::move(next));
    }
    const auto path = temporary_file("noisy.gif");
    {
      GifRecording recording(path.string());
      for (std::size_t i = 0; i < frames.size(); ++i) {
        recording.add_frame(frames[i], static_cast<std::uint32_t>(100 * i));
      }
      recording.finish(1000);
    }
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(decoded.frames[i].pixels, shown(frames[i])) << "frame " << i;
    }
  }
}

TEST(GifRecording, FailuresAreNamedWithTheirReasonAndLeaveNothingBehind) {
  EXPECT_EQ(failure_of([] { GifRecording("/nonexistent-zarvel-folder/r.gif"); }),
            "Cannot write /nonexistent-zarvel-folder/r.gif: No such file or directory");

  // A full device takes the file but not the bytes: the first frame fails, the frames after
  // it are taken and dropped, and the reason comes at the end.
  GifRecording full("/dev/full");
  const Surface frame = surface_of(PixelFormat::Xrgb8888, 300, 200, 0, 200);
  full.add_frame(frame, 0);
  EXPECT_TRUE(full.failed()) << "the first frame's bytes went out at once";
  for (std::uint32_t i = 1; i < 5; ++i) full.add_frame(frame, i * 16);
  EXPECT_EQ(failure_of([&] { full.finish(100); }),
            "Cannot write /dev/full: No space left on device");
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));

  // No frame drawn: nothing to save, and no empty file left.
  const auto path = temporary_file("none.gif");
  {
    GifRecording none(path.string());
    EXPECT_FALSE(std::filesystem::exists(path)) << "only a whole recording takes its name";
    EXPECT_EQ(failure_of([&] { none.finish(0); }),
              "No frame was drawn, so there is no recording for " + path.string());
  }
  EXPECT_FALSE(std::filesystem::exists(path));

  // A recording that never finished (the run ended by an error) is removed.
  {
    GifRecording unfinished(path.string());
    unfinished.add_frame(frame, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zarvel
