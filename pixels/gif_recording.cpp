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
#include "pixels/gif_lzw.h"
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

// The colours of a picture, each with its palette index: an open-addressed table from the
// 0x00RRGGBB word to the index, and the words in index order. At most 256.
struct ColorSet {
  std::array<std::uint32_t, kLookupSlots> slots{};
  std::array<GifPixelType, kLookupSlots> indices{};
  std::array<std::uint32_t, kMostColors> colors{};
  int count = 0;

  void clear() {
    slots.fill(kEmptySlot);
    count = 0;
  }

  std::size_t slot_of(std::uint32_t color) const {
    std::size_t slot = ((color * 2654435761u) >> 22) % kLookupSlots;
    while (slots[slot] != color && slots[slot] != kEmptySlot) slot = (slot + 1) % kLookupSlots;
    return slot;
  }

  // The colour's index, the colour added when new; -1 when it is new and 256 are there.
  int add(std::uint32_t color) {
    const std::size_t slot = slot_of(color);
    if (slots[slot] == color) return indices[slot];
    if (count == kMostColors) return -1;
    slots[slot] = color;
    indices[slot] = static_cast<GifPixelType>(count);
    colors[static_cast<std::size_t>(count)] = color;
    return count++;
  }

  // The colour's index; -1 when it is not there.
  int find(std::uint32_t color) const {
    const std::size_t slot = slot_of(color);
    return slots[slot] == color ? indices[slot] : -1;
  }
};

// The rectangle of a frame's pixels that differ from another's; empty when none do.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

Box changed_box(const std::uint32_t* a, const std::uint32_t* b, int width, int height) {
  Box box{width, height, 0, 0};
  const auto length = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row_a = a + static_cast<std::size_t>(y) * length;
    const std::uint32_t* row_b = b + static_cast<std::size_t>(y) * length;
    if (std::memcmp(row_a, row_b, length * 4) == 0) continue;
    int first = 0;
    while (row_a[first] == row_b[first]) ++first;
    int last = width - 1;
    while (row_a[last] == row_b[last]) --last;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last + 1);
    box.top = std::min(box.top, y);
    box.bottom = y + 1;
  }
  return box.empty() ? Box{} : box;
}

int bits_for(int color_count) {
  int bits = 1;
  while ((1 << bits) < color_count) ++bits;
  return bits;
}

// A palette as giflib takes it: a power of two in size, the entries past the colours black.
struct GifPalette {
  std::array<GifColorType, kMostColors> entries{};
  ColorMapObject map{};

  ColorMapObject* of(const std::uint32_t* colors, int count, int needed) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t color = colors[i];
      entries[static_cast<std::size_t>(i)] =
          GifColorType{static_cast<GifByteType>(color >> 16), static_cast<GifByteType>(color >> 8),
                       static_cast<GifByteType>(color)};
    }
    const int bits = bits_for(std::max(needed, 2));
    for (int i = count; i < (1 << bits); ++i) entries[static_cast<std::size_t>(i)] = {0, 0, 0};
    map = ColorMapObject{1 << bits, bits, false, entries.data()};
    return &map;
  }
};

// A picture of the recording's size, as the file shows it: 0x00RRGGBB words.
struct Picture {
  std::vector<std::uint32_t> words;
  ColorSet colors;    // every colour it shows (and perhaps some it no longer does)
  bool exact = true;  // its own colours, not reduced to the fixed palette
  std::uint64_t shown_cs = 0;  // from the first frame on, rounded to hundredths
  // What changed from the picture numbered `before` (`box`, and the colours that the pixels
  // changed to, in `changed`), when `changes_known`: the frame is written from them when that
  // is what the file shows then.
  std::uint64_t number = 0;
  std::uint64_t before = 0;
  bool changes_known = false;
  Box box;
  ColorSet changed;
};

}  // namespace

// Each picture is kept as the words it shows. A frame is written as the rectangle of pixels
// that differ from what the file shows so far, left in place for the next ("do not dispose");
// inside it the pixels that do not change are the transparent index, which costs the encoder
// next to nothing. Its colours are the file's one palette (the first frame's colours and a
// transparent index) where that holds them, else a palette of its own.
struct GifRecording::State {
  explicit State(std::string path) : file(std::move(path)) {
    for (int red = 0; red < kRedLevels; ++red) {
      for (int green = 0; green < kGreenLevels; ++green) {
        for (int blue = 0; blue < kBlueLevels; ++blue) {
          fixed_colors[static_cast<std::size_t>((red * kGreenLevels + green) * kBlueLevels +
                                                blue)] =
              static_cast<std::uint32_t>(level_value(red, kRedLevels)) << 16 |
              static_cast<std::uint32_t>(level_value(green, kGreenLevels)) << 8 |
              level_value(blue, kBlueLevels);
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
  Picture held;  // the last frame, waiting for its delay
  Picture next;
  std::vector<std::uint32_t> shown;   // what the frames written so far show together
  std::vector<std::uint16_t> indices;  // the pixels of the frame being written (gif_lzw.h)
  std::vector<std::uint8_t> code_data;  // and their codes
  GifLzw lzw;
  bool holding = false;
  bool header_written = false;
  int scale = 1;                      // the frame's, as it is shown
  std::vector<std::byte> row;         // one row of the frame as shown, as 0x00RRGGBB words
  std::vector<std::byte> source_row;  // one row of the frame itself, when it is scaled
  std::array<std::uint32_t, kMostColors> fixed_colors{};
  ColorSet global;              // the file's own palette
  int global_transparent = -1;  // its transparent index, if it has room for one
  int global_bits = 1;
  ColorSet changed;             // the colours a frame being written changes to
  std::uint64_t pictures = 0;      // numbered as they come
  std::uint64_t shown_number = 0;  // the picture the file shows so far (0: none)
  GifPalette palette;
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

  // The encoder and the pictures at the first frame, which gives the size.
  bool start(int frame_width, int frame_height) {
    int code = 0;
    gif = EGifOpen(this, &State::write_bytes, &code);
    if (gif == nullptr) {
      note_gif_error(code);
      return false;
    }
    width = frame_width;
    height = frame_height;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    held.words.resize(pixels);
    next.words.resize(pixels);
    // No picture's word has a high byte: the first frame differs from this everywhere.
    shown.assign(pixels, kEmptySlot);
    indices.resize(pixels);
    row.resize(static_cast<std::size_t>(width) * 4);
    return true;
  }

  // The file's header, with the first frame's colours as its palette: GIF89a (for the delays),
  // and the loop forever.
  bool write_header(const Picture& first) {
    const std::uint32_t* colors = first.exact ? first.colors.colors.data() : fixed_colors.data();
    const int count = first.exact ? first.colors.count : kMostColors;
    global.clear();
    for (int i = 0; i < count; ++i) global.add(colors[i]);
    global_transparent = count < kMostColors ? count : -1;
    EGifSetGifVersion(gif, true);
    static constexpr char kLoopApplication[] = "NETSCAPE2.0";
    static constexpr GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1: 0 repeats
    ColorMapObject* map = palette.of(colors, count, std::min(count + 1, kMostColors));
    global_bits = map->BitsPerPixel;
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR ||
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, kLoopApplication) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
      note_gif_error(gif->Error);
      return false;
    }
    header_written = true;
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

  // The frame as shown, in the recording's size, its words only (no high byte).
  void take_words(const Surface& frame, Picture& out) {
    const auto length = static_cast<std::size_t>(width);
    if (scale == 1 && frame.width() == width && frame.height() == height) {
      // The usual frame, of the recording's own size: converted in one go.
      convert_rows_to_xrgb8888(frame, 0, height, reinterpret_cast<std::byte*>(out.words.data()),
                               width * 4);
      if (frame.format() == PixelFormat::Xrgb8888) {
        for (std::uint32_t& word : out.words) word &= 0x00FFFFFFu;
      }
      return;
    }
    for (int y = 0; y < height; ++y) {
      std::uint32_t* to = out.words.data() + static_cast<std::size_t>(y) * length;
      // Within a block of rows every row shows the same pixels: those after the first are copied.
      if (y % scale != 0) {
        std::copy_n(to - length, length, to);
        continue;
      }
      const std::uint32_t* words = frame_row(frame, y);
      for (std::size_t x = 0; x < length; ++x) to[x] = words[x] & 0x00FFFFFFu;
    }
  }

  // Whether the picture has at most 256 colours, shown exactly, or else is reduced to the fixed
  // palette. Where the picture before was exact, its colours and those of the pixels that
  // changed since are enough to know that the picture is; only when they are more than 256 are
  // the picture's own colours counted.
  void classify(Picture& out, const Picture* before) {
    out.exact = true;
    out.changes_known = false;
    if (before != nullptr) {
      out.box = changed_box(out.words.data(), before->words.data(), width, height);
      out.changed.clear();
      out.changes_known = collect_changed(out, *before, out.box, out.changed);
      out.before = before->number;
      if (out.changes_known && before->exact) {
        out.colors = before->colors;
        bool fits = true;
        for (int i = 0; i < out.changed.count && fits; ++i) {
          fits = out.colors.add(out.changed.colors[static_cast<std::size_t>(i)]) >= 0;
        }
        if (fits) return;
      }
    }
    out.colors.clear();
    if (add_colors(out, Box{0, 0, width, height})) return;
    // Each channel to its nearest level of the fixed palette.
    out.exact = false;
    out.changes_known = false;
    for (std::uint32_t& color : out.words) {
      const int red = nearest_level((color >> 16) & 0xFF, kRedLevels);
      const int green = nearest_level((color >> 8) & 0xFF, kGreenLevels);
      const int blue = nearest_level(color & 0xFF, kBlueLevels);
      color = fixed_colors[static_cast<std::size_t>((red * kGreenLevels + green) * kBlueLevels +
                                                    blue)];
    }
  }

  // The colours of the box's pixels into the picture's colours; false at a 257th.
  bool add_colors(Picture& picture, const Box& box) {
    std::uint32_t last = kEmptySlot;
    for (int y = box.top; y < box.bottom; ++y) {
      const std::uint32_t* words = picture.words.data() + static_cast<std::size_t>(y) * width;
      for (int x = box.left; x < box.right; ++x) {
        if (words[x] == last) continue;
        last = words[x];
        if (picture.colors.add(last) < 0) return false;
      }
    }
    return true;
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

  // One frame: its delay, the rectangle that changes (one pixel, when nothing does), its
  // palette, its pixels; then what the file shows is the frame.
  bool write(const Picture& picture, std::uint16_t delay) {
    // What changes: known from the frame's arrival when the file shows the picture it came
    // after, else found now.
    const bool known = picture.changes_known && picture.before == shown_number;
    Box box = known ? picture.box : changed_box(picture.words.data(), shown.data(), width, height);
    const bool unchanged = box.empty();
    if (unchanged) box = Box{0, 0, 1, 1};
    // The colours of the pixels that change, and whether room is left for a transparent index.
    const ColorSet* colors = &changed;
    bool transparency = false;
    if (known && !unchanged) {
      colors = &picture.changed;
      transparency = true;
    } else if (!unchanged) {
      changed.clear();
      transparency = collect_changed(picture, shown.data(), box, changed);
    }
    if (!transparency) {
      // Every colour of the box: the picture has at most 256.
      changed.clear();
      colors = &changed;
      collect_changed(picture, nullptr, box, changed);
    }
    const ColorSet& used = *colors;
    bool global_fits = !transparency || global_transparent >= 0;
    for (int i = 0; i < used.count && global_fits; ++i) {
      global_fits = global.find(used.colors[static_cast<std::size_t>(i)]) >= 0;
    }
    const ColorSet& lookup = global_fits ? global : used;
    const int transparent =
        !transparency ? -1 : (global_fits ? global_transparent : used.count);

    std::uint16_t* pixel = indices.data();
    std::uint32_t last_color = kEmptySlot;
    int last_index = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      const std::uint32_t* words = picture.words.data() + at;
      const std::uint32_t* before = shown.data() + at;
      for (int x = box.left; x < box.right; ++x) {
        const std::uint32_t color = words[x];
        if (color != last_color) {
          last_color = color;
          last_index = lookup.find(color);
        }
        if (transparent >= 0 && color == before[x]) {
          // Left as it is: its own colour where the palette has it, or transparent.
          *pixel++ = last_index >= 0 ? static_cast<std::uint16_t>(kEitherPixel | last_index)
                                     : kTransparentPixel;
        } else {
          *pixel++ = static_cast<std::uint16_t>(last_index);
        }
      }
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extension_length = EGifGCBToExtension(&control, extension);
    ColorMapObject* local =
        global_fits ? nullptr
                    : palette.of(used.colors.data(), used.count,
                                 used.count + (transparent >= 0 ? 1 : 0));
    // giflib keeps a copy of the last frame's own palette, and drops it without freeing it when
    // the next frame has none: let it go here first.
    if (local == nullptr && gif->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length),
                         extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, box.left, box.top, box.width(), box.height(), false, local) ==
            GIF_ERROR) {
      note_gif_error(gif->Error);
      return false;
    }
    // The code size giflib has just written for the frame: its palette's, at least 2.
    const int code_size = std::max(2, local != nullptr ? local->BitsPerPixel : global_bits);
    lzw.compress(indices.data(), static_cast<std::size_t>(box.width()) * box.height(), code_size,
                 transparent, code_data);
    for (std::size_t at = 0; at < code_data.size(); at += code_data[at] + 1u) {
      if ((at == 0 ? EGifPutCode(gif, code_size, &code_data[at])
                   : EGifPutCodeNext(gif, &code_data[at])) == GIF_ERROR) {
        note_gif_error(gif->Error);
        return false;
      }
    }
    if (EGifPutCodeNext(gif, nullptr) == GIF_ERROR) {
      note_gif_error(gif->Error);
      return false;
    }
    shown_number = picture.number;
    for (int y = box.top; y < box.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      std::copy(picture.words.begin() + static_cast<std::ptrdiff_t>(at) + box.left,
                picture.words.begin() + static_cast<std::ptrdiff_t>(at) + box.right,
                shown.begin() + static_cast<std::ptrdiff_t>(at) + box.left);
    }
    return true;
  }

  // The colours of the box's pixels that differ from `before` (all of them without it) into
  // `set`; false when room for a transparent index is not left beside them.
  bool collect_changed(const Picture& picture, const std::uint32_t* before, const Box& box,
                       ColorSet& set) const {
    std::uint32_t last = kEmptySlot;
    for (int y = box.top; y < box.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      const std::uint32_t* words = picture.words.data() + at;
      for (int x = box.left; x < box.right; ++x) {
        if (before != nullptr && words[x] == before[at + static_cast<std::size_t>(x)]) continue;
        if (words[x] == last) continue;
        last = words[x];
        if (set.add(last) < 0) return false;
      }
    }
    return set.count < kMostColors;
  }

  bool collect_changed(const Picture& picture, const Picture& before, const Box& box,
                       ColorSet& set) const {
    return collect_changed(picture, before.words.data(), box, set);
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
    s.take_words(frame, s.next);
    s.next.number = ++s.pictures;
    s.classify(s.next, s.holding ? &s.held : nullptr);
    // The header goes out with the first frame, whose colours are the file's palette.
    if (!s.header_written && !s.write_header(s.next)) return;
    const std::uint64_t now_cs = centiseconds(s.elapsed_ms);
    if (!s.holding) {
      s.next.shown_cs = now_cs;
      s.holding = true;
      ++s.frames;
    } else if (now_cs - s.held.shown_cs < kShortestGifDelay) {
      // Too soon for a frame of its own: it is shown in the held frame's place.
      s.next.shown_cs = s.held.shown_cs;
    } else if (s.next.words == s.held.words) {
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
