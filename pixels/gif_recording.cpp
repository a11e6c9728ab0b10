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
#include "pixels/damage.h"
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
constexpr std::uint16_t kNoIndex = 0xFFFF;
// The file palette's transparent index, held in its colour set by a word no colour has.
constexpr std::uint32_t kTransparentSlot = 0xFE000000u;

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

// How many pixels of a picture show each colour, for up to kMostCounted colours: whether the
// picture has at most 256 is then known from the pixels that change alone. An open-addressed
// table; colours no pixel shows any more are dropped when it fills.
class ColorCounts {
 public:
  static constexpr std::size_t kSlots = 4096;
  static constexpr int kMostCounted = 2048;

  // Every pixel one colour.
  void reset(std::uint32_t color, std::uint32_t pixels) {
    entries_.fill(Entry{});
    taken_ = 0;
    live_ = 0;
    overflowed_ = false;
    add(color, pixels);
  }
  // `pixels` more pixels of a colour.
  void add_pixels(std::uint32_t color, std::uint32_t pixels) {
    if (!overflowed_) add(color, pixels);
  }
  // `pixels` pixels go from one colour to another.
  void move(std::uint32_t from, std::uint32_t to, std::uint32_t pixels) {
    if (overflowed_) return;
    Entry& old = entries_[slot_of(from)];
    old.count -= pixels;
    if (old.count == 0) --live_;
    add(to, pixels);
  }
  bool overflowed() const { return overflowed_; }
  int live() const { return live_; }

 private:
  struct Entry {
    std::uint32_t color = kEmptySlot;
    std::uint32_t count = 0;
  };

  std::size_t slot_of(std::uint32_t color) const {
    std::size_t slot = ((color * 2654435761u) >> 20) % kSlots;
    while (entries_[slot].color != color && entries_[slot].color != kEmptySlot) {
      slot = (slot + 1) % kSlots;
    }
    return slot;
  }

  void add(std::uint32_t color, std::uint32_t pixels) {
    std::size_t slot = slot_of(color);
    if (entries_[slot].color == kEmptySlot) {
      if (taken_ == kMostCounted && !compact()) {
        overflowed_ = true;
        return;
      }
      slot = slot_of(color);
      entries_[slot].color = color;
      ++taken_;
    }
    if (entries_[slot].count == 0) ++live_;
    entries_[slot].count += pixels;
  }

  // The colours no pixel shows dropped; false when none is.
  bool compact() {
    if (live_ == taken_) return false;
    const std::array<Entry, kSlots> old = entries_;
    entries_.fill(Entry{});
    taken_ = 0;
    for (const Entry& entry : old) {
      if (entry.color == kEmptySlot || entry.count == 0) continue;
      Entry& moved = entries_[slot_of(entry.color)];
      moved = entry;
      ++taken_;
    }
    return true;
  }

  std::array<Entry, kSlots> entries_{};
  int taken_ = 0;
  int live_ = 0;
  bool overflowed_ = false;
};

// A rectangle of the recording; empty when it holds no pixel.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// `box` grown to hold the pixels of `within` where the rows of `words` and `before` (of
// `length` words each) differ: a row compared whole first, then narrowed from both ends.
void grow_by_changes(const std::uint32_t* words, const std::uint32_t* before, std::size_t length,
                     const Box& within, Box& box) {
  for (int y = within.top; y < within.bottom; ++y) {
    const std::uint32_t* a = words + static_cast<std::size_t>(y) * length;
    const std::uint32_t* b = before + static_cast<std::size_t>(y) * length;
    if (std::memcmp(a + within.left, b + within.left,
                    static_cast<std::size_t>(within.width()) * 4) == 0) {
      continue;
    }
    int first = within.left;
    while (a[first] == b[first]) ++first;
    int last = within.right - 1;
    while (a[last] == b[last]) --last;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last + 1);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y + 1);
  }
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

// A picture of the recording's size: 0x00RRGGBB words, as the frame shows it (before any
// reduction to the fixed palette).
struct Picture {
  std::vector<std::uint32_t> words;
  bool exact = true;  // its own colours, not reduced to the fixed palette
  std::uint64_t shown_cs = 0;  // from the first frame on, rounded to hundredths
  Box dirty;  // outside it, the picture is what the file shows so far
};

}  // namespace

// The picture held is kept as the words it shows, and so is what the file shows so far. A new
// frame is converted and compared only where the frame step says it changed (the damage): the
// rest is the picture before. A frame is written as the rectangle of pixels that differ from
// what the file shows so far, left in place for the next ("do not dispose"); inside it the
// pixels that do not change may take the transparent index, which costs the encoder next to
// nothing. Its colours are the file's one palette (the first frame's colours and a transparent
// index) where that holds them, else a palette of its own.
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
  std::vector<std::uint32_t> incoming;  // a new frame's words, where it may have changed
  std::vector<std::uint32_t> reduced;   // a picture reduced to the fixed palette, where written
  std::vector<std::uint32_t> shown;     // what the frames written so far show together
  std::vector<std::uint16_t> shown_index;  // the index of each one's colour in the file's
                                           // palette; kNoIndex where it has none
  bool shown_exact = true;              // whether they were written in their own colours
  std::vector<std::uint16_t> indices;   // the pixels of the frame being written (gif_lzw.h)
  std::vector<std::uint8_t> code_data;  // and their codes
  std::vector<std::uint8_t> other_code_data;  // those of another way of writing it
  // An image's descriptor, its palette and its code size, as the file holds them.
  std::array<std::uint8_t, 11 + 3 * kMostColors> image_head{};
  GifLzw lzw;
  bool holding = false;
  bool header_written = false;
  int scale = 1;  // the frame's, as it is shown
  // The last frame's size and scale: the damage says what changed only when they stay.
  int frame_width = -1;
  int frame_height = -1;
  int frame_scale = 0;
  std::array<Box, Damage::kCapacity> areas{};  // where the new frame may differ, recording size
  std::size_t area_count = 0;
  std::vector<std::byte> source_row;  // part of a row of the frame itself, when it is scaled
  std::array<std::uint32_t, kMostColors> fixed_colors{};
  // The file's own palette. In a file that can be written again where it was, it has room
  // for 256 colours: the first frame's, then a transparent index, then the colours of later
  // frames as they come, while there is room (the header's table is written again at the
  // end, with them); else it is the first frame's colours only.
  ColorSet global;
  int global_room = 0;          // the colours it may hold
  int global_transparent = -1;  // its transparent index, if it has room for one
  ColorSet changed_colors;  // the colours a frame being written changes to
  ColorSet counted;  // the colours of a picture, being counted
  ColorSet box_colors;  // every colour of the box of a frame being written
  ColorCounts counts;  // the pixels of each colour of the picture held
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

  // Bytes of the file's, after giflib's.
  bool put_out(const std::uint8_t* bytes, std::size_t length) {
    errno = 0;
    if (std::fwrite(bytes, 1, length, file.stream()) != length) {
      if (!failed()) error = errno != 0 ? errno : EIO;
      return false;
    }
    return true;
  }

  // The file's palette as it ends, in place of the one its header was written with.
  void rewrite_palette() {
    if (global_room != kMostColors || failed()) return;
    std::array<std::uint8_t, 3 * kMostColors> entries{};
    for (int i = 0; i < global.count; ++i) {
      const std::uint32_t color = global.colors[static_cast<std::size_t>(i)];
      if (color == kTransparentSlot) continue;
      entries[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(color >> 16);
      entries[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(color >> 8);
      entries[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(color);
    }
    constexpr long kPaletteOffset = 13;  // after the signature and the screen's descriptor
    errno = 0;
    if (std::fflush(file.stream()) != 0 ||
        std::fseek(file.stream(), kPaletteOffset, SEEK_SET) != 0 ||
        !put_out(entries.data(), entries.size()) || std::fflush(file.stream()) != 0 ||
        std::fseek(file.stream(), 0, SEEK_END) != 0) {
      if (!failed()) error = errno != 0 ? errno : EIO;
    }
  }

  // The bytes of the frames so far out of the stream's buffer, so that a failure shows now.
  void flush() {
    errno = 0;
    if (std::fflush(file.stream()) != 0 && !failed()) error = errno != 0 ? errno : EIO;
  }

  // The encoder and the pictures at the first frame, which gives the size.
  bool start(int frame_width_shown, int frame_height_shown) {
    int code = 0;
    gif = EGifOpen(this, &State::write_bytes, &code);
    if (gif == nullptr) {
      note_gif_error(code);
      return false;
    }
    width = frame_width_shown;
    height = frame_height_shown;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // No picture's word has a high byte: the first frame differs from these everywhere.
    held.words.assign(pixels, kTransparentSlot);
    counts.reset(kTransparentSlot, static_cast<std::uint32_t>(pixels));
    shown.assign(pixels, kEmptySlot);
    shown_index.assign(pixels, kNoIndex);
    incoming.resize(pixels);
    indices.resize(pixels);
    // Room for the codes of the largest frame, which the encoder never grows.
    const std::size_t most_code_bytes = GifLzw::most_code_bytes(pixels);
    code_data.reserve(most_code_bytes);
    other_code_data.reserve(most_code_bytes);
    return true;
  }

  // The file's header, with the first frame's colours as its palette: GIF89a (for the delays),
  // and the loop forever.
  bool write_header(const Picture& first) {
    counted.clear();
    if (first.exact) add_colors(first.words.data(), counted);
    const std::uint32_t* colors = first.exact ? counted.colors.data() : fixed_colors.data();
    const int count = first.exact ? counted.count : kMostColors;
    global.clear();
    for (int i = 0; i < count; ++i) global.add(colors[i]);
    global_transparent = count < kMostColors ? count : -1;
    if (global_transparent >= 0) global.add(kTransparentSlot);
    global_room = file.rewritable() ? kMostColors : global.count;
    EGifSetGifVersion(gif, true);
    static constexpr char kLoopApplication[] = "NETSCAPE2.0";
    static constexpr GifByteType kLoopForever[] = {1, 0, 0};  // sub-block 1: 0 repeats
    ColorMapObject* map = palette.of(
        colors, count, global_room == kMostColors ? kMostColors : std::min(count + 1, kMostColors));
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

  // Where the new frame may differ from the picture held, in the recording's size: the
  // damage's rectangles blown up by the scale, or everything when the damage does not say
  // (a first frame, a damage of another size, a frame of another size or scale).
  void find_areas(const Surface& frame, const Damage* damage) {
    const bool same = damage != nullptr && holding && frame.width() == frame_width &&
                      frame.height() == frame_height && scale == frame_scale &&
                      damage->width() == frame.width() && damage->height() == frame.height() &&
                      !damage->whole();
    frame_width = frame.width();
    frame_height = frame.height();
    frame_scale = scale;
    area_count = 0;
    if (!same) {
      areas[area_count++] = Box{0, 0, width, height};
      return;
    }
    for (const Rect& rect : damage->rects()) {
      Box box{std::max(rect.left, 0) * scale, std::max(rect.top, 0) * scale,
              std::min((rect.left + rect.width) * scale, width),
              std::min((rect.top + rect.height) * scale, height)};
      if (!box.empty()) areas[area_count++] = box;
    }
  }

  // The frame as shown (each pixel a `scale` x `scale` block, black past its right edge and
  // below its bottom) into `incoming`, in the box.
  void take_words(const Surface& frame, const Box& box) {
    const auto length = static_cast<std::size_t>(width);
    const int shown_width = frame.width() * scale;
    const int shown_height = frame.height() * scale;
    const int right = std::min(box.right, shown_width);
    const int bottom = std::min(box.bottom, shown_height);
    std::uint32_t* base = incoming.data();
    if (scale == 1 && box.left < right && box.top < bottom) {
      convert_rect_to_xrgb8888(frame, Rect{box.left, box.top, right - box.left, bottom - box.top},
                               reinterpret_cast<std::byte*>(base + box.top * length + box.left),
                               width * 4);
    }
    for (int y = box.top; y < box.bottom; ++y) {
      std::uint32_t* to = base + static_cast<std::size_t>(y) * length;
      if (y >= bottom || box.left >= right) {
        std::fill(to + box.left, to + box.right, 0u);
        continue;
      }
      if (scale > 1) {
        // Within a block of rows every row shows the same pixels: those after the first are
        // copied.
        if (y > box.top && y % scale != 0) {
          std::copy(to - length + box.left, to - length + right, to + box.left);
        } else {
          const int first = box.left / scale;
          const int last = (right - 1) / scale;
          const std::size_t bytes = static_cast<std::size_t>(last - first + 1) * 4;
          if (source_row.size() < bytes) source_row.resize(bytes);
          convert_rect_to_xrgb8888(frame, Rect{first, y / scale, last - first + 1, 1},
                                   source_row.data(), static_cast<int>(bytes));
          blow_up_row(source_row.data(), 4, scale, box.left - first * scale, right - box.left,
                      reinterpret_cast<std::byte*>(to + box.left));
        }
      }
      if (frame.format() == PixelFormat::Xrgb8888) {
        for (int x = box.left; x < right; ++x) to[x] &= 0x00FFFFFFu;
      }
      std::fill(to + right, to + box.right, 0u);
    }
  }

  // The pixels of the areas where `incoming` differs from the picture held: their bounding box
  // (empty when none does).
  Box changed_in_areas() const {
    Box box{width, height, 0, 0};
    for (std::size_t i = 0; i < area_count; ++i) {
      grow_by_changes(incoming.data(), held.words.data(), static_cast<std::size_t>(width),
                      areas[i], box);
    }
    return box.empty() ? Box{} : box;
  }

  // The new frame becomes the picture held: its words where they changed, its colours added to
  // those the picture held shows. Whether it is exact follows: where the colours so gathered
  // are more than 256, the picture's own are counted.
  void take_changes(const Box& changed) {
    const auto length = static_cast<std::size_t>(width);
    for (std::size_t i = 0; i < area_count; ++i) {
      const Box area{std::max(areas[i].left, changed.left), std::max(areas[i].top, changed.top),
                     std::min(areas[i].right, changed.right),
                     std::min(areas[i].bottom, changed.bottom)};
      if (area.empty()) continue;
      for (int y = area.top; y < area.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * length;
        std::uint32_t* to = held.words.data() + at;
        const std::uint32_t* from = incoming.data() + at;
        if (std::memcmp(to + area.left, from + area.left,
                        static_cast<std::size_t>(area.width()) * 4) == 0) {
          continue;
        }
        // Only from the first pixel that changes to the last (the row differs somewhere).
        int first = area.left;
        while (to[first] == from[first]) ++first;
        int last = area.right - 1;
        while (to[last] == from[last]) --last;
        // Runs of pixels that go from one colour to the same other are counted at once.
        std::uint32_t run_from = 0;
        std::uint32_t run_to = 0;
        std::uint32_t run = 0;
        for (int x = first; x <= last; ++x) {
          const std::uint32_t color = from[x];
          const std::uint32_t before = to[x];
          if (color == before) continue;
          to[x] = color;
          if (run > 0 && before == run_from && color == run_to) {
            ++run;
            continue;
          }
          if (run > 0) counts.move(run_from, run_to, run);
          run_from = before;
          run_to = color;
          run = 1;
        }
        if (run > 0) counts.move(run_from, run_to, run);
      }
    }
    if (!counts.overflowed()) {
      held.exact = counts.live() <= kMostColors;
      return;
    }
    // More colours than are counted: the picture's own are, anew.
    counted.clear();
    held.exact = add_colors(held.words.data(), counted);
    recount_colors();
  }

  // The colour counts of the picture held, from its pixels.
  void recount_colors() {
    const std::uint32_t* words = held.words.data();
    const std::size_t pixels = held.words.size();
    counts.reset(words[0], 1);
    std::uint32_t last = words[0];
    std::uint32_t run = 0;
    for (std::size_t i = 1; i < pixels && !counts.overflowed(); ++i) {
      if (words[i] == last) {
        ++run;
        continue;
      }
      if (run > 0) counts.add_pixels(last, run);
      last = words[i];
      run = 1;
    }
    if (run > 0) counts.add_pixels(last, run);
  }

  // The colours of a picture's pixels into `set`; false at a 257th.
  bool add_colors(const std::uint32_t* words, ColorSet& set) const {
    std::uint32_t last = kEmptySlot;
    const std::uint32_t* end = words + static_cast<std::size_t>(width) * height;
    for (const std::uint32_t* word = words; word != end; ++word) {
      if (*word == last) continue;
      last = *word;
      if (set.add(last) < 0) return false;
    }
    return true;
  }

  std::uint32_t reduce(std::uint32_t color) const {
    const int red = nearest_level((color >> 16) & 0xFF, kRedLevels);
    const int green = nearest_level((color >> 8) & 0xFF, kGreenLevels);
    const int blue = nearest_level(color & 0xFF, kBlueLevels);
    return fixed_colors[static_cast<std::size_t>((red * kGreenLevels + green) * kBlueLevels +
                                                 blue)];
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
  bool write(Picture& picture, std::uint16_t delay) {
    // What may change: the picture's dirty box, or all of it where the file shows colours of
    // another kind (its own, or the fixed palette's).
    Box box = picture.exact == shown_exact ? picture.dirty : Box{0, 0, width, height};
    const std::uint32_t* words = picture.words.data();
    if (!picture.exact) {
      // Each channel to its nearest level of the fixed palette, where it is written.
      if (reduced.size() != picture.words.size()) reduced.resize(picture.words.size());
      for (int y = box.top; y < box.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = box.left; x < box.right; ++x) reduced[at + x] = reduce(words[at + x]);
      }
      words = reduced.data();
    }
    box = changed_box(words, shown.data(), box);
    const bool unchanged = box.empty();
    if (unchanged) box = Box{0, 0, 1, 1};
    // The colours of the pixels that change, and whether room is left for a transparent index.
    changed_colors.clear();
    bool transparency =
        !unchanged && collect_changed(words, shown.data(), box, changed_colors);
    if (!transparency) {
      // Every colour of the box: the picture has at most 256.
      changed_colors.clear();
      collect_changed(words, nullptr, box, changed_colors);
    }
    const ColorSet& used = changed_colors;
    // The file's palette, with the colours it lacks added where it has room for them; the
    // code size is what the largest index used needs.
    bool global_fits = !transparency || global_transparent >= 0;
    int missing = 0;
    int largest = transparency ? global_transparent : 0;
    for (int i = 0; i < used.count && global_fits; ++i) {
      const int index = global.find(used.colors[static_cast<std::size_t>(i)]);
      if (index < 0) ++missing;
      largest = std::max(largest, index);
    }
    global_fits = global_fits && global.count + missing <= global_room;
    if (global_fits && missing > 0) {
      for (int i = 0; i < used.count; ++i) {
        largest = std::max(largest, global.add(used.colors[static_cast<std::size_t>(i)]));
      }
    }
    const ColorSet& lookup = global_fits ? global : used;
    const int transparent =
        !transparency ? -1 : (global_fits ? global_transparent : used.count);
    const int indices_used = global_fits ? largest + 1 : (1 << bits_for(std::max(
                                                              used.count + (transparency ? 1 : 0), 2)));

    // The frame is written the way that comes out smallest of a few: in the file's palette or
    // in one of its own (whose entries cost 3 bytes each, but whose indices may need fewer
    // bits), with a transparent index for the pixels left as they are or without one (every
    // pixel in its own colour: a palette of all the box's colours, perhaps fewer than the
    // changed ones and a transparent index take).
    encode(words, box, global_fits, lookup, transparent, indices_used, code_data);
    bool in_global = global_fits;
    const ColorSet* own = &used;
    int own_transparent = transparent;
    int own_indices = indices_used;
    std::size_t best = code_data.size() + (global_fits ? 0 : 3u * static_cast<std::size_t>(indices_used));
    const auto consider = [&](bool try_global, const ColorSet& colors, int try_transparent,
                              int try_indices) {
      // It is given up as soon as its codes alone come to as many bytes as the best so far.
      const std::size_t palette_bytes = try_global ? 0 : 3u * static_cast<std::size_t>(try_indices);
      const std::size_t fewest = best > palette_bytes ? best - palette_bytes : 0;
      if (!encode(words, box, try_global, try_global ? global : colors, try_transparent,
                  try_indices, other_code_data, fewest)) {
        return;
      }
      const std::size_t size = other_code_data.size() + palette_bytes;
      if (size >= best) return;
      best = size;
      std::swap(code_data, other_code_data);
      in_global = try_global;
      own = &colors;
      own_transparent = try_transparent;
      own_indices = try_indices;
    };
    if (transparency) {
      if (global_fits && used.count < kMostColors) {
        const int local_indices = 1 << bits_for(used.count + 1);
        if (bits_for(local_indices) < bits_for(indices_used)) {
          consider(false, used, used.count, local_indices);
        }
      }
      box_colors.clear();
      if (!in_global && collect_changed(words, nullptr, box, box_colors)) {
        const int opaque_indices = 1 << bits_for(std::max(box_colors.count, 2));
        if (bits_for(opaque_indices) < bits_for(own_indices)) {
          consider(false, box_colors, -1, opaque_indices);
        }
      }
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = own_transparent >= 0 ? own_transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extension_length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length),
                         extension) == GIF_ERROR) {
      note_gif_error(gif->Error);
      return false;
    }
    // The image itself is put out here rather than by giflib, which would give its code size
    // as the palette's: the code size is what the indices used need, at least 2.
    const int code_size = std::max(2, bits_for(own_indices));
    // The descriptor and its palette, the code data, the end of its sub-blocks.
    std::size_t length = 0;
    const auto put = [this, &length](int value) {
      image_head[length++] = static_cast<std::uint8_t>(value);
    };
    put(0x2C);  // an image descriptor
    for (const int value : {box.left, box.top, box.width(), box.height()}) {
      put(value & 0xFF);
      put(value >> 8);
    }
    if (in_global) {
      put(0);
    } else {
      const int bits = bits_for(own_indices);
      put(0x80 | (bits - 1));  // its own palette
      for (int i = 0; i < (1 << bits); ++i) {
        const std::uint32_t color = i < own->count ? own->colors[static_cast<std::size_t>(i)] : 0;
        put(static_cast<int>((color >> 16) & 0xFF));
        put(static_cast<int>((color >> 8) & 0xFF));
        put(static_cast<int>(color & 0xFF));
      }
    }
    put(code_size);
    static constexpr std::uint8_t kEndOfData = 0;
    if (!put_out(image_head.data(), length) || !put_out(code_data.data(), code_data.size()) ||
        !put_out(&kEndOfData, 1)) {
      return false;
    }

    for (int y = box.top; y < box.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      std::copy(words + at + box.left, words + at + box.right, shown.begin() +
                static_cast<std::ptrdiff_t>(at) + box.left);
    }
    shown_exact = picture.exact;
    picture.dirty = Box{};
    return true;
  }

  // The box's pixels as indices of `lookup` (the file's palette when `global_fits`), then
  // their codes into `out`; false when they come to `fewest` bytes or more (gif_lzw.h).
  bool encode(const std::uint32_t* words, const Box& box, bool global_fits,
              const ColorSet& lookup, int transparent, int indices_used,
              std::vector<std::uint8_t>& out,
              std::size_t fewest = static_cast<std::size_t>(-1)) {
    // The pixels' indices. A pixel left as it is takes its own colour's index where the
    // palette has it (and the frame's code size can say it), or the transparent one: in the
    // file's palette that index is kept for each pixel shown, so that only the colours of the
    // pixels that change are looked up (once a run).
    std::uint16_t* pixel = indices.data();
    std::uint32_t last_color = kEmptySlot;
    int last_index = 0;
    std::uint16_t last_global_index = kNoIndex;
    // An index past those the frame's code size can say (kNoIndex, -1 among them) comes out
    // transparent.
    const auto limit = static_cast<unsigned>(std::max(indices_used, 0));
    const auto either = [limit](unsigned index) {
      return index < limit ? static_cast<std::uint16_t>(kEitherPixel | index) : kTransparentPixel;
    };
    for (int y = box.top; y < box.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      const std::uint32_t* row = words + at;
      const std::uint32_t* before = shown.data() + at;
      std::uint16_t* shown_indices = shown_index.data() + at;
      if (global_fits && transparent >= 0) {
        for (int x = box.left; x < box.right; ++x) {
          const std::uint32_t color = row[x];
          if (color == before[x]) {
            *pixel++ = either(shown_indices[x]);
            continue;
          }
          if (color != last_color) {
            last_color = color;
            last_index = global.find(color);
          }
          *pixel++ = static_cast<std::uint16_t>(last_index);
          shown_indices[x] = static_cast<std::uint16_t>(last_index);
        }
        continue;
      }
      if (global_fits) {  // and no transparent index
        for (int x = box.left; x < box.right; ++x) {
          const std::uint32_t color = row[x];
          if (color != last_color) {
            last_color = color;
            last_index = lookup.find(color);
          }
          *pixel++ = static_cast<std::uint16_t>(last_index);
          shown_indices[x] = static_cast<std::uint16_t>(last_index);
        }
        continue;
      }
      // In a palette of the frame's own: each run's colour looked up in it and in the file's,
      // whose index a pixel that changes keeps.
      for (int x = box.left; x < box.right; ++x) {
        const std::uint32_t color = row[x];
        if (color != last_color) {
          last_color = color;
          last_index = lookup.find(color);
          const int in_global = global.find(color);
          last_global_index = in_global < 0 ? kNoIndex : static_cast<std::uint16_t>(in_global);
        }
        const bool kept = color == before[x];
        *pixel++ = kept && transparent >= 0 ? either(static_cast<unsigned>(last_index))
                                            : static_cast<std::uint16_t>(last_index);
        shown_indices[x] = kept ? shown_indices[x] : last_global_index;
      }
    }

    return lzw.compress(indices.data(), static_cast<std::size_t>(box.width()) * box.height(),
                        std::max(2, bits_for(indices_used)), transparent, out, fewest);
  }

  // The part of `within` where the words differ from `before`; empty when none do.
  Box changed_box(const std::uint32_t* words, const std::uint32_t* before,
                  const Box& within) const {
    Box box{width, height, 0, 0};
    grow_by_changes(words, before, static_cast<std::size_t>(width), within, box);
    return box.empty() ? Box{} : box;
  }

  // The colours of the box's pixels that differ from `before` (all of them without it) into
  // `set`; false when room for a transparent index is not left beside them.
  bool collect_changed(const std::uint32_t* words, const std::uint32_t* before, const Box& box,
                       ColorSet& set) const {
    std::uint32_t last = kEmptySlot;
    for (int y = box.top; y < box.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (int x = box.left; x < box.right; ++x) {
        const std::uint32_t color = words[at + x];
        if (before != nullptr && color == before[at + x]) continue;
        if (color == last) continue;
        last = color;
        if (set.add(last) < 0) return false;
      }
    }
    return set.count < kMostColors;
  }

  void close_encoder() {
    if (gif == nullptr) return;
    int code = 0;
    if (EGifCloseFile(gif, &code) == GIF_ERROR) note_gif_error(code);
    gif = nullptr;
  }

  void add(const Surface& frame, std::uint32_t now_ms, int frame_scale_asked,
           const Damage* damage);
};

namespace {

Box bounding_box(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
}

}  // namespace

void GifRecording::State::add(const Surface& frame, std::uint32_t now_ms, int frame_scale_asked,
                              const Damage* damage) {
  if (finished || failed()) return;
  try {
    // A GIF has no picture of no pixels: the recording starts with a frame that has some.
    if (gif == nullptr && (frame.width() == 0 || frame.height() == 0)) return;
    if (frames > 0) elapsed_ms += static_cast<std::uint32_t>(now_ms - last_now);
    last_now = now_ms;
    scale = bounded_scale(frame_scale_asked, frame.width(), frame.height());
    if (gif == nullptr && !start(frame.width() * scale, frame.height() * scale)) return;
    find_areas(frame, damage);
    for (std::size_t i = 0; i < area_count; ++i) take_words(frame, areas[i]);
    const Box changed = changed_in_areas();
    // The same picture as the one held: that goes on showing.
    if (holding && changed.empty()) return;
    const std::uint64_t now_cs = centiseconds(elapsed_ms);
    if (!holding) {
      take_changes(changed);
      held.dirty = changed;
      held.shown_cs = now_cs;
      holding = true;
      ++frames;
      // The header goes out with the first frame, whose colours are the file's palette.
      if (!header_written && !write_header(held)) return;
    } else if (now_cs - held.shown_cs < kShortestGifDelay) {
      // Too soon for a frame of its own: it is shown in the held frame's place.
      take_changes(changed);
      held.dirty = bounding_box(held.dirty, changed);
    } else {
      if (!write_held(now_cs)) return;
      take_changes(changed);
      held.dirty = changed;
      held.shown_cs = now_cs;
      ++frames;
    }
    flush();
  } catch (const std::exception& failure) {  // out of memory for the buffers
    if (!failed()) message = failure.what();
  }
}

GifRecording::GifRecording(std::string path) : state_(std::make_unique<State>(std::move(path))) {}

GifRecording::~GifRecording() {
  if (!state_->finished) discard();
}

const std::string& GifRecording::path() const { return state_->file.path(); }
bool GifRecording::failed() const { return state_->failed(); }
std::uint64_t GifRecording::frames() const { return state_->frames; }

void GifRecording::add_frame(const Surface& frame, std::uint32_t now_ms, int scale) noexcept {
  state_->add(frame, now_ms, scale, nullptr);
}

void GifRecording::add_frame(const Surface& frame, std::uint32_t now_ms, int scale,
                             const Damage& changed) noexcept {
  state_->add(frame, now_ms, scale, &changed);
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
  s.rewrite_palette();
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
