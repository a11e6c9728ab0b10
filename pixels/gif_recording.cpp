// The GIF recorder on giflib: frames converted as the screenshot converts them, given a palette
// of their own colours (or the fixed one), held until a later frame gives their delay (a frame
// too soon after it, or showing the same picture, merges into it), then encoded straight into
// the file.
#include "pixels/gif_recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "pixels/output_file.h"
#include "pixels/scaling.h"

namespace zarvel {
namespace {

constexpr int kMostColors = 256;
constexpr std::uint64_t kLongestDelay = 65535;
// An open-addressed table from a colour to its palette index, large enough that 256 colours
// fill at most a quarter of it.
constexpr std::size_t kLookupSlots = 1024;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;  // no 0x00RRGGBB word has a high byte

// Levels of the fixed palette's channels: 8 of red, 8 of green, 4 of blue.
constexpr int kRedLevels = 8;
constexpr int kGreenLevels = 8;
constexpr int kBlueLevels = 4;

int nearest_level(std::uint32_t value, int levels) {
  return static_cast<int>((value * static_cast<std::uint32_t>(levels - 1) + 127) / 255);
}

GifByteType level_value(int level, int levels) {
  return static_cast<GifByteType>((level * 255 + (levels - 1) / 2) / (levels - 1));
}

std::uint64_t centiseconds(std::uint64_t milliseconds) { return (milliseconds + 5) / 10; }

// A frame ready to be written: a palette index per pixel, and its colours.
struct IndexedFrame {
  std::vector<GifPixelType> pixels;
  std::array<GifColorType, kMostColors> colors{};
  int color_count = 0;
  std::uint64_t shown_cs = 0;  // from the first frame on, rounded to hundredths

  bool same_picture(const IndexedFrame& other) const {
    return color_count == other.color_count && pixels == other.pixels &&
           std::equal(colors.begin(), colors.begin() + color_count, other.colors.begin(),
                      [](const GifColorType& a, const GifColorType& b) {
                        return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
                      });
  }
};

int bits_for(int color_count) {
  int bits = 1;
  while ((1 << bits) < color_count) ++bits;
  return bits;
}

}  // namespace

struct GifRecording::State {
  explicit State(std::string path) : file(std::move(path)) {
    for (int red = 0; red < kRedLevels; ++red) {
      for (int green = 0; green < kGreenLevels; ++green) {
        for (int blue = 0; blue < kBlueLevels; ++blue) {
          GifColorType& c = fixed_colors[static_cast<std::size_t>(
              (red * kGreenLevels + green) * kBlueLevels + blue)];
          c.Red = level_value(red, kRedLevels);
          c.Green = level_value(green, kGreenLevels);
          c.Blue = level_value(blue, kBlueLevels);
        }
      }
    }
  }

  OutputFile file;
  GifFileType* gif = nullptr;
  int width = 0;
  int height = 0;
  std::uint64_t frames = 0;      // written, and the one held
  std::uint64_t elapsed_ms = 0;  // since the first frame
  std::uint32_t last_now = 0;
  IndexedFrame held;  // the last frame, waiting for its delay
  IndexedFrame next;
  bool holding = false;
  int scale = 1;                      // the frame's, as it is shown
  std::vector<std::byte> row;         // one row of the frame as shown, as 0x00RRGGBB words
  std::vector<std::byte> source_row;  // one row of the frame itself, when it is scaled
  std::array<std::uint32_t, kLookupSlots> lookup_colors{};
  std::array<GifPixelType, kLookupSlots> lookup_indices{};
  std::array<GifColorType, kMostColors> fixed_colors{};
  bool finished = false;
  // Why writing stopped: the errno of a failed write, or else a message of giflib's.
  int error = 0;
  std::string message;

  bool failed() const { return error != 0 || !message.empty(); }

  void note_gif_error(int code) {
    if (failed()) return;
    if (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL) {
      error = EIO;  // the write callback keeps the real reason when it has one
      return;
    }
    const char* text = GifErrorString(code);
    message = text != nullptr ? text : "the GIF encoder failed";
  }

  static int write_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
    State& state = *static_cast<State*>(gif->UserData);
    errno = 0;
    const std::size_t written =
        std::fwrite(bytes, 1, static_cast<std::size_t>(length), state.file.stream());
    if (written != static_cast<std::size_t>(length) && state.error == 0) {
      state.error = errno != 0 ? errno : EIO;
    }
    return static_cast<int>(written);
  }

  // The bytes of the frames so far out of the stream's buffer, so that a failure shows now.
  void flush() {
    errno = 0;
    if (std::fflush(file.stream()) != 0 && !failed()) error = errno != 0 ? errno : EIO;
  }

  // The file's header at the first frame, which gives the size: GIF89a (for the delays), no
  // global palette, and the loop forever.
  bool start(int frame_width, int frame_height) {
    int code = 0;
    gif = EGifOpen(this, &State::write_bytes, &code);
    if (gif == nullptr) {
      note_gif_error(code);
      return false;
    }
    width = frame_width;
    height = frame_height;
    held.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    next.pixels.resize(held.pixels.size());
    row.resize(static_cast<std::size_t>(width) * 4);
    EGifSetGifVersion(gif, true);
    static constexpr char kLoopApplication[] = "NETSCAPE2.0";
    static constexpr GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1: 0 repeats
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, kLoopApplication) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
      note_gif_error(gif->Error);
      return false;
    }
    return true;
  }

  // Row y of the frame as shown (each pixel a `scale` x `scale` block) as 0x00RRGGBB words,
  // the recording's width of them: black past the frame's right edge and below its bottom.
  const std::uint32_t* frame_row(const Surface& frame, int y) {
    const int shown_width = frame.width() * scale;
    const std::size_t needed = static_cast<std::size_t>(std::max(width, shown_width)) * 4;
    if (row.size() < needed) row.resize(needed);
    auto* words = reinterpret_cast<std::uint32_t*>(row.data());
    if (y / scale < frame.height()) {
      if (scale == 1) {
        convert_rows_to_xrgb8888(frame, y, 1, row.data(), frame.width() * 4);
      } else {
        const std::size_t source_bytes = static_cast<std::size_t>(frame.width()) * 4;
        if (source_row.size() < source_bytes) source_row.resize(source_bytes);
        convert_rows_to_xrgb8888(frame, y / scale, 1, source_row.data(), frame.width() * 4);
        blow_up_row(source_row.data(), 4, scale, 0, std::min(width, shown_width), row.data());
      }
      if (shown_width < width) std::fill(words + shown_width, words + width, 0u);
    } else {
      std::fill(words, words + width, 0u);
    }
    return words;
  }

  // Within a block of rows every row shows the same pixels: those after the first are copied.
  bool repeats_row_above(int y, GifPixelType*& pixel) const {
    if (y % scale == 0) return false;
    const auto length = static_cast<std::size_t>(width);
    std::copy_n(pixel - length, length, pixel);
    pixel += length;
    return true;
  }

  // The frame with a palette of its own colours; false when it has more than 256.
  bool index_exactly(const Surface& frame, IndexedFrame& out) {
    lookup_colors.fill(kEmptySlot);
    out.color_count = 0;
    GifPixelType* pixel = out.pixels.data();
    std::uint32_t last_color = kEmptySlot;
    GifPixelType last_index = 0;
    for (int y = 0; y < height; ++y) {
      if (repeats_row_above(y, pixel)) continue;
      const std::uint32_t* words = frame_row(frame, y);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t color = words[x] & 0x00FFFFFFu;
        if (color != last_color) {
          std::size_t slot = ((color * 2654435761u) >> 22) % kLookupSlots;
          while (lookup_colors[slot] != color && lookup_colors[slot] != kEmptySlot)
            slot = (slot + 1) % kLookupSlots;
          if (lookup_colors[slot] == kEmptySlot) {
            if (out.color_count == kMostColors) return false;
            lookup_colors[slot] = color;
            lookup_indices[slot] = static_cast<GifPixelType>(out.color_count);
            GifColorType& entry = out.colors[static_cast<std::size_t>(out.color_count++)];
            entry.Red = static_cast<GifByteType>(color >> 16);
            entry.Green = static_cast<GifByteType>(color >> 8);
            entry.Blue = static_cast<GifByteType>(color);
          }
          last_color = color;
          last_index = lookup_indices[slot];
        }
        *pixel++ = last_index;
      }
    }
    return true;
  }

  // The frame through the fixed palette: each channel to its nearest level.
  void index_to_fixed_palette(const Surface& frame, IndexedFrame& out) {
    out.colors = fixed_colors;
    out.color_count = kMostColors;
    GifPixelType* pixel = out.pixels.data();
    for (int y = 0; y < height; ++y) {
      if (repeats_row_above(y, pixel)) continue;
      const std::uint32_t* words = frame_row(frame, y);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t color = words[x];
        const int red = nearest_level((color >> 16) & 0xFF, kRedLevels);
        const int green = nearest_level((color >> 8) & 0xFF, kGreenLevels);
        const int blue = nearest_level(color & 0xFF, kBlueLevels);
        *pixel++ = static_cast<GifPixelType>((red * kGreenLevels + green) * kBlueLevels + blue);
      }
    }
  }

  void index(const Surface& frame, IndexedFrame& out) {
    if (!index_exactly(frame, out)) index_to_fixed_palette(frame, out);
  }

  // The held frame, shown until `ended_cs`: as one frame, or several of the same picture when
  // that is longer than a delay can say.
  bool write_held(std::uint64_t ended_cs, std::uint64_t shortest = 0) {
    std::uint64_t delay = std::max(ended_cs - held.shown_cs, shortest);
    for (; delay > kLongestDelay; delay -= kLongestDelay) {
      if (!write(held, static_cast<std::uint16_t>(kLongestDelay))) return false;
      ++frames;
    }
    return write(held, static_cast<std::uint16_t>(delay));
  }

  // One frame: its delay, its palette (a power of two in size, the rest black), its pixels.
  bool write(IndexedFrame& frame, std::uint16_t delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extension_length = EGifGCBToExtension(&control, extension);
    const int bits = bits_for(std::max(frame.color_count, 2));
    for (int i = frame.color_count; i < (1 << bits); ++i) {
      frame.colors[static_cast<std::size_t>(i)] = GifColorType{0, 0, 0};
    }
    ColorMapObject palette{1 << bits, bits, false, frame.colors.data()};
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length),
                         extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, 0, 0, width, height, false, &palette) == GIF_ERROR ||
        EGifPutLine(gif, frame.pixels.data(), width * height) == GIF_ERROR) {
      note_gif_error(gif->Error);
      return false;
    }
    return true;
  }

  void close_encoder() {
    if (gif == nullptr) return;
    int code = 0;
    if (EGifCloseFile(gif, &code) == GIF_ERROR) note_gif_error(code);
    gif = nullptr;
  }
};

GifRecording::GifRecording(std::string path) : state_(std::make_unique<State>(std::move(path))) {}

GifRecording::~GifRecording() {
  if (!state_->finished) discard();
}

const std::string& GifRecording::path() const { return state_->file.path(); }
bool GifRecording::failed() const { return state_->failed(); }
std::uint64_t GifRecording::frames() const { return state_->frames; }

void GifRecording::add_frame(const Surface& frame, std::uint32_t now_ms, int scale) noexcept {
  State& s = *state_;
  if (s.finished || s.failed()) return;
  try {
    // A GIF has no picture of no pixels: the recording starts with a frame that has some.
    if (s.gif == nullptr && (frame.width() == 0 || frame.height() == 0)) return;
    if (s.frames > 0) s.elapsed_ms += static_cast<std::uint32_t>(now_ms - s.last_now);
    s.last_now = now_ms;
    s.scale = bounded_scale(scale, frame.width(), frame.height());
    if (s.gif == nullptr && !s.start(frame.width() * s.scale, frame.height() * s.scale)) return;
    s.index(frame, s.next);
    const std::uint64_t now_cs = centiseconds(s.elapsed_ms);
    if (!s.holding) {
      s.next.shown_cs = now_cs;
      s.holding = true;
      ++s.frames;
    } else if (now_cs - s.held.shown_cs < kShortestGifDelay) {
      // Too soon for a frame of its own: it is shown in the held frame's place.
      s.next.shown_cs = s.held.shown_cs;
    } else if (s.next.same_picture(s.held)) {
      return;  // the held frame goes on showing
    } else {
      if (!s.write_held(now_cs)) return;
      s.next.shown_cs = now_cs;
      ++s.frames;
    }
    std::swap(s.held, s.next);
    s.flush();
  } catch (const std::exception& error) {  // out of memory for the buffers
    if (!s.failed()) s.message = error.what();
  }
}

void GifRecording::finish(std::uint32_t now_ms) {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  if (s.frames == 0 && !s.failed()) {
    s.close_encoder();
    s.file.discard();
    throw EOSError("No frame was drawn, so there is no recording for " + path());
  }
  if (!s.failed() && s.holding) {
    s.elapsed_ms += static_cast<std::uint32_t>(now_ms - s.last_now);
    s.write_held(centiseconds(s.elapsed_ms), kShortestGifDelay);
  }
  s.close_encoder();
  // Only a whole recording takes the file's name.
  if (!s.failed()) s.error = s.file.close();
  if (!s.failed()) return;
  s.file.discard();
  throw EOSError("Cannot write " + path() + ": " +
                 (s.error != 0 ? std::string(std::strerror(s.error)) : s.message));
}

void GifRecording::discard() {
  state_->finished = true;
  state_->close_encoder();
  state_->file.discard();
}

}  // namespace zarvel
