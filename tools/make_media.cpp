// zarvel_make_media: draws and synthesises the program's eight media and writes them as
// ordinary files (the title bitmap, the four fist icons, the three drum sounds) into the
// directory given on the command line. Everything is computed from constants and fixed seeds,
// so every run writes the same bytes; media/ holds what it makes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "media/byte_writer.h"
#include "pixels/colors.h"

namespace {

using Bytes = std::vector<std::byte>;
using zarvel::append_text;
using zarvel::append_u16;
using zarvel::append_u32;
using zarvel::append_u8;

// ---------------------------------------------------------------------------------------------
// Pictures: the standard 16-colour palette, 4-bit rows, bitmap and icon files.


constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kTeal = 6;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kGrey = 8;
constexpr std::uint8_t kGreen = 10;
constexpr std::uint8_t kMagenta = 13;
constexpr std::uint8_t kWhite = 15;

// Palette indices, top row first.
struct IndexImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  IndexImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kBlack) {}
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::uint32_t stride_of_4bit_rows(int width) {
  return (static_cast<std::uint32_t>(width) * 4 + 31) / 32 * 4;
}

// The 40-byte bitmap information header of an uncompressed 4-bit picture with the standard
// palette (colours used 0 means all 16).
void put_bitmap_info_header(Bytes& out, int width, int height_field, std::uint32_t image_size) {
  append_u32(out, 40);
  append_u32(out, static_cast<std::uint32_t>(width));
  append_u32(out, static_cast<std::uint32_t>(height_field));
  append_u16(out, 1);  // planes
  append_u16(out, 4);  // bits per pixel
  append_u32(out, 0);  // no compression
  append_u32(out, image_size);
  append_u32(out, 0);  // horizontal resolution: unspecified
  append_u32(out, 0);  // vertical resolution: unspecified
  append_u32(out, 0);  // colours used: all
  append_u32(out, 0);  // important colours: all
}

void put_palette(Bytes& out) {
  for (const zarvel::NamedColor& standard : zarvel::kStandardColors) {
    const zarvel::Rgb c = standard.color;
    append_u8(out, c.blue);
    append_u8(out, c.green);
    append_u8(out, c.red);
    append_u8(out, 0);
  }
}

// Bottom row first, two pixels a byte with the left one in the high half, rows padded to
// whole 32-bit words.
void put_4bit_rows(Bytes& out, const IndexImage& image) {
  const std::uint32_t stride = stride_of_4bit_rows(image.width);
  for (int y = image.height - 1; y >= 0; --y) {
    Bytes row(stride, std::byte{0});
    for (int x = 0; x < image.width; ++x) {
      const auto shift = (x % 2 == 0) ? 4U : 0U;
      row[static_cast<std::size_t>(x / 2)] |= static_cast<std::byte>(image.at(x, y) << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

Bytes bitmap_file(const IndexImage& image) {
  const std::uint32_t image_size =
      stride_of_4bit_rows(image.width) * static_cast<std::uint32_t>(image.height);
  const std::uint32_t pixel_offset = 14 + 40 + 16 * 4;
  Bytes out;
  append_text(out, "BM");
  append_u32(out, pixel_offset + image_size);
  append_u16(out, 0);
  append_u16(out, 0);
  append_u32(out, pixel_offset);
  put_bitmap_info_header(out, image.width, image.height, image_size);
  put_palette(out);
  put_4bit_rows(out, image);
  return out;
}

// One 32 x 32 16-colour image whose mask is all zero: every pixel is drawn, and black is left
// to the colour key of whoever draws it.
Bytes icon_file(const IndexImage& image) {
  const std::uint32_t color_bytes =
      stride_of_4bit_rows(image.width) * static_cast<std::uint32_t>(image.height);
  const std::uint32_t mask_stride = (static_cast<std::uint32_t>(image.width) + 31) / 32 * 4;
  const std::uint32_t mask_bytes = mask_stride * static_cast<std::uint32_t>(image.height);
  const std::uint32_t image_bytes = 40 + 16 * 4 + color_bytes + mask_bytes;
  Bytes out;
  append_u16(out, 0);  // reserved
  append_u16(out, 1);  // type: icon
  append_u16(out, 1);  // one image
  append_u8(out, static_cast<std::uint32_t>(image.width));
  append_u8(out, static_cast<std::uint32_t>(image.height));
  append_u8(out, 16);  // colours
  append_u8(out, 0);   // reserved
  append_u16(out, 0);  // planes: taken from the image
  append_u16(out, 0);  // bits: taken from the image
  append_u32(out, image_bytes);
  append_u32(out, 6 + 16);
  // The image's height counts the colour rows and the mask rows.
  put_bitmap_info_header(out, image.width, 2 * image.height, color_bytes + mask_bytes);
  put_palette(out);
  put_4bit_rows(out, image);
  out.insert(out.end(), mask_bytes, std::byte{0});
  return out;
}

// ---------------------------------------------------------------------------------------------
// The title: a white oval ring with "ZARVEL!" inside it.

constexpr int kTitleWidth = 198;
constexpr int kTitleHeight = 53;
constexpr int kLetterTop = 17;  // the letters, 17 rows tall, cover rows 17 to 33

// The ring's outer edge is the ellipse that fills the picture; its opening is a flatter ellipse,
// so the band is thin at the top and bottom and widest at the left and right ends.
constexpr double kRingCenterX = kTitleWidth / 2.0;
constexpr double kRingCenterY = kTitleHeight / 2.0;
constexpr double kOpeningHalfWidth = 82.0;
constexpr double kOpeningHalfHeight = 21.7;

struct Point {
  double x, y;
};

// The letters are built from four kinds of pieces. Boxes have whole-pixel edges and so give
// crisp pixels; slanted quadrilaterals, half rings and discs give partly covered pixels on
// their curved and slanted edges, which become the grey softening pixels.
struct Box {
  double left, top, right, bottom;
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// A convex quadrilateral.
struct Quad {
  std::array<Point, 4> corners;
  bool contains(Point p) const {
    bool any_negative = false;
    bool any_positive = false;
    for (std::size_t i = 0; i < 4; ++i) {
      const Point a = corners[i];
      const Point b = corners[(i + 1) % 4];
      const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      any_negative = any_negative || cross < 0;
      any_positive = any_positive || cross > 0;
    }
    return !(any_negative && any_positive);
  }
};

// The right half of a ring: the bowl of the R.
struct RightHalfRing {
  Point center;
  double inner_radius, outer_radius;
  bool contains(Point p) const {
    if (p.x < center.x) return false;
    const double d2 = (p.x - center.x) * (p.x - center.x) + (p.y - center.y) * (p.y - center.y);
    return d2 >= inner_radius * inner_radius && d2 <= outer_radius * outer_radius;
  }
};

struct Disc {
  Point center;
  double radius;
  bool contains(Point p) const {
    return (p.x - center.x) * (p.x - center.x) + (p.y - center.y) * (p.y - center.y) <=
           radius * radius;
  }
};

struct Lettering {
  std::vector<Box> boxes;
  std::vector<Quad> quads;
  std::vector<RightHalfRing> half_rings;
  std::vector<Disc> discs;

  bool contains(Point p) const {
    for (const Box& s : boxes)
      if (s.contains(p)) return true;
    for (const Quad& s : quads)
      if (s.contains(p)) return true;
    for (const RightHalfRing& s : half_rings)
      if (s.contains(p)) return true;
    for (const Disc& s : discs)
      if (s.contains(p)) return true;
    return false;
  }
};

// Adds pieces in a letter's own coordinates (origin at its top-left, 17 units tall).
class LetterPen {
 public:
  LetterPen(Lettering& lettering, double left, double top)
      : lettering_(lettering), left_(left), top_(top) {}

  void box(double l, double t, double r, double b) {
    lettering_.boxes.push_back({left_ + l, top_ + t, left_ + r, top_ + b});
  }
  void quad(Point a, Point b, Point c, Point d) {
    lettering_.quads.push_back({{{move(a), move(b), move(c), move(d)}}});
  }
  void right_half_ring(Point center, double inner_radius, double outer_radius) {
    lettering_.half_rings.push_back({move(center), inner_radius, outer_radius});
  }
  void disc(Point center, double radius) { lettering_.discs.push_back({move(center), radius}); }

 private:
  Point move(Point p) const { return {left_ + p.x, top_ + p.y}; }
  Lettering& lettering_;
  double left_, top_;
};

constexpr double kLetterGap = 4;

// Each draws one character through the pen and returns its width.
double letter_z(LetterPen pen) {
  pen.box(0, 0, 15, 3);
  pen.box(0, 14, 15, 17);
  pen.quad({10.5, 3}, {15, 3}, {4.5, 14}, {0, 14});
  return 15;
}

double letter_a(LetterPen pen) {
  pen.quad({6, 0}, {9.5, 0}, {3.5, 17}, {0, 17});
  pen.quad({7.5, 0}, {11, 0}, {17, 17}, {13.5, 17});
  pen.box(4, 11, 13, 14);
  return 17;
}

double letter_r(LetterPen pen) {
  pen.box(0, 0, 3, 17);
  pen.box(0, 0, 9, 3);
  pen.box(0, 7, 9, 10);
  pen.right_half_ring({9, 5}, 2, 5);
  pen.quad({6.5, 10}, {10, 10}, {15, 17}, {11.5, 17});
  return 15;
}

double letter_v(LetterPen pen) {
  pen.quad({0, 0}, {3.5, 0}, {9.5, 17}, {6, 17});
  pen.quad({13.5, 0}, {17, 0}, {11, 17}, {7.5, 17});
  return 17;
}

double letter_e(LetterPen pen) {
  pen.box(0, 0, 3, 17);
  pen.box(0, 0, 13, 3);
  pen.box(0, 7, 11, 10);
  pen.box(0, 14, 13, 17);
  return 13;
}

double letter_l(LetterPen pen) {
  pen.box(0, 0, 3, 17);
  pen.box(0, 14, 12, 17);
  return 12;
}

// Taller than the letters: from two rows above them to two rows below.
double exclamation_mark(LetterPen pen) {
  pen.quad({0, -2}, {4, -2}, {3.25, 13}, {0.75, 13});
  pen.disc({2, 17}, 2.1);
  return 4;
}

Lettering title_lettering() {
  Lettering lettering;
  using Draw = double (*)(LetterPen);
  const std::array<Draw, 7> letters = {letter_z, letter_a, letter_r,        letter_v,
                                       letter_e, letter_l, exclamation_mark};
  // The line is measured by drawing it once aside, then drawn centred on a whole pixel.
  Lettering measuring;
  double total = -kLetterGap;
  for (const Draw draw : letters) total += draw(LetterPen(measuring, 0, 0)) + kLetterGap;
  double left = std::floor((kTitleWidth - total) / 2);
  for (const Draw draw : letters) {
    left += draw(LetterPen(lettering, left, kLetterTop)) + kLetterGap;
  }
  return lettering;
}

// Coverage of a pixel by the lettering, counted on a 16 x 16 grid of sample points, turned into
// a palette index: mostly covered pixels are white, partly covered ones light grey (the more
// covered) or grey. The thresholds keep the softening to a thin, even seam of about 150 edge
// pixels, a little more light grey than grey, so the letters stay crisp at their small size.
constexpr int kSamplesPerSide = 16;
constexpr int kGreyFrom = 44;  // of 256 samples
constexpr int kLightGreyFrom = 126;
constexpr int kWhiteFrom = 216;

std::uint8_t lettering_index(const Lettering& lettering, int x, int y) {
  int covered = 0;
  for (int sy = 0; sy < kSamplesPerSide; ++sy) {
    for (int sx = 0; sx < kSamplesPerSide; ++sx) {
      const Point p{x + (sx + 0.5) / kSamplesPerSide, y + (sy + 0.5) / kSamplesPerSide};
      covered += lettering.contains(p) ? 1 : 0;
    }
  }
  if (covered >= kWhiteFrom) return kWhite;
  if (covered >= kLightGreyFrom) return kLightGrey;
  if (covered >= kGreyFrom) return kGrey;
  return kBlack;
}

// The ring is drawn by pixel centres alone, so it has no grey pixels.
bool in_ring(int x, int y) {
  const double dx = x + 0.5 - kRingCenterX;
  const double dy = y + 0.5 - kRingCenterY;
  const double outer =
      (dx / kRingCenterX) * (dx / kRingCenterX) + (dy / kRingCenterY) * (dy / kRingCenterY);
  const double opening = (dx / kOpeningHalfWidth) * (dx / kOpeningHalfWidth) +
                         (dy / kOpeningHalfHeight) * (dy / kOpeningHalfHeight);
  return outer <= 1.0 && opening >= 1.0;
}

IndexImage title_picture() {
  IndexImage image(kTitleWidth, kTitleHeight);
  const Lettering lettering = title_lettering();
  for (int y = 0; y < kTitleHeight; ++y) {
    for (int x = 0; x < kTitleWidth; ++x) {
      image.at(x, y) = in_ring(x, y) ? kWhite : lettering_index(lettering, x, y);
    }
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// The fist: a raised clenched fist of 318 pixels, given as coloured column runs per row.

struct Run {
  int row, first, last;
};

constexpr Run kFistRuns[] = {
    {1, 12, 12},  {2, 11, 14},  {2, 16, 20},  {3, 10, 14},  {3, 16, 21},  {4, 7, 7},
    {4, 9, 14},   {4, 16, 20},  {5, 7, 7},    {5, 9, 14},   {5, 16, 20},  {6, 6, 7},
    {6, 9, 14},   {6, 17, 19},  {6, 22, 24},  {7, 6, 7},    {7, 9, 14},   {7, 20, 24},
    {8, 6, 7},    {8, 10, 12},  {8, 16, 24},  {9, 3, 4},    {9, 6, 8},    {9, 10, 11},
    {9, 14, 25},  {10, 3, 4},   {10, 7, 8},   {10, 10, 11}, {10, 14, 25}, {11, 4, 5},
    {11, 7, 8},   {11, 11, 12}, {11, 15, 19}, {11, 22, 26}, {12, 4, 6},   {12, 8, 8},
    {12, 11, 13}, {12, 18, 18}, {12, 22, 27}, {13, 5, 6},   {13, 8, 9},   {13, 11, 14},
    {13, 22, 27}, {14, 9, 9},   {14, 12, 15}, {14, 21, 27}, {15, 19, 26}, {16, 8, 10},
    {16, 17, 25}, {17, 8, 11},  {17, 16, 24}, {18, 8, 13},  {18, 15, 23}, {19, 8, 13},
    {19, 15, 22}, {20, 8, 12},  {20, 15, 21}, {21, 9, 12},  {21, 15, 21}, {22, 10, 12},
    {22, 15, 21}, {23, 11, 12}, {23, 15, 20}, {24, 11, 12}, {24, 16, 19}, {25, 12, 12},
    {25, 16, 18}, {26, 12, 12}, {26, 17, 18}, {27, 12, 12}, {27, 16, 19}, {28, 12, 13},
    {28, 15, 19}, {29, 12, 13}, {29, 15, 18}, {30, 13, 13}, {30, 15, 18},
};

IndexImage fist_picture(std::uint8_t color) {
  IndexImage image(32, 32);
  for (const Run& run : kFistRuns) {
    for (int x = run.first; x <= run.last; ++x) image.at(x, run.row) = color;
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// Sounds: 8-bit unsigned mono at 22,050 samples per second, synthesised from fixed seeds.

constexpr double kSampleRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A small, fast generator of white noise (xorshift64*), seeded per sound.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}
  // Uniform in [-1, 1).
  double next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = (state_ * 2685821657736338717ULL) >> 11;
    return static_cast<double>(bits) * (2.0 / 9007199254740992.0) - 1.0;
  }

 private:
  std::uint64_t state_;
};

// A second-order filter section in the usual audio-cookbook forms.
class Biquad {
 public:
  static Biquad low_pass(double frequency, double q) { return make(frequency, q, Shape::LowPass); }
  static Biquad high_pass(double frequency, double q) {
    return make(frequency, q, Shape::HighPass);
  }
  static Biquad band_pass(double frequency, double q) {
    return make(frequency, q, Shape::BandPass);
  }

  double process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  enum class Shape : std::uint8_t { LowPass, HighPass, BandPass };
  static Biquad make(double frequency, double q, Shape shape) {
    const double w = kTwoPi * frequency / kSampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (shape) {
      case Shape::LowPass:
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
        break;
      case Shape::HighPass:
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
        break;
      case Shape::BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0_ = b0 / a0;
    f.b1_ = b1 / a0;
    f.b2_ = b2 / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double seconds(std::size_t sample) { return static_cast<double>(sample) / kSampleRate; }

// Scales the signal to a peak of 85 % of full scale through a gentle saturating curve (a
// `drive` above 0 lifts the quieter parts the way a warm tape does, without clipping), softens
// its first and last milliseconds so that it starts and ends on silence, and stores it as
// unsigned 8-bit samples around 128.
Bytes to_8bit(std::vector<double> signal, double drive, double fade_in_seconds,
              double fade_out_seconds) {
  double peak = 0;
  for (const double v : signal) peak = std::max(peak, std::abs(v));
  const double gain = peak > 0 ? 1 / peak : 0;
  const double curve_peak = std::tanh(drive);
  const auto count = signal.size();
  const auto fade_in = static_cast<std::size_t>(fade_in_seconds * kSampleRate);
  const auto fade_out = static_cast<std::size_t>(fade_out_seconds * kSampleRate);
  Bytes samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0.85 * std::tanh(drive * signal[i] * gain) / curve_peak;
    if (i < fade_in) v *= static_cast<double>(i) / static_cast<double>(fade_in);
    const std::size_t left = count - 1 - i;
    if (left < fade_out) v *= static_cast<double>(left) / static_cast<double>(fade_out);
    samples[i] = static_cast<std::byte>(std::clamp(std::round(128 + 127 * v), 1.0, 255.0));
  }
  return samples;
}

// A roll on a snare drum: strokes 55 ms apart, alternating hands, growing louder, with a last
// accented stroke left to ring out.
Bytes roll_sound() {
  constexpr std::size_t kCount = 24984;
  constexpr int kStrokes = 17;
  constexpr double kInterval = 0.055;
  Noise noise(0x524f4c4c32ULL);
  std::vector<double> signal(kCount, 0.0);

  std::array<double, kStrokes> start{};
  std::array<double, kStrokes> level{};
  for (int k = 0; k < kStrokes; ++k) {
    start[k] = k * kInterval + 0.002 * noise.next() + 0.002;
    const double crescendo = 0.35 + 0.65 * k / (kStrokes - 1.0);
    const double hand = (k % 2 == 0) ? 1.0 : 0.86;
    level[k] = crescendo * hand * (1 + 0.06 * noise.next());
  }
  level[kStrokes - 1] *= 1.25;

  Biquad snare_high = Biquad::high_pass(1500, 0.7);
  Biquad snare_band = Biquad::band_pass(4200, 0.8);
  for (std::size_t i = 0; i < kCount; ++i) {
    const double t = seconds(i);
    const double wires = snare_band.process(snare_high.process(noise.next()));
    double body = 0;
    double rattle = 0;
    for (int k = 0; k < kStrokes; ++k) {
      const double since = t - start[k];
      if (since < 0) continue;
      const bool last = k == kStrokes - 1;
      const double body_decay = last ? 0.11 : 0.045;
      const double wire_decay = last ? 0.09 : 0.03;
      // The drum head drops in pitch just after each stroke.
      const double phase = kTwoPi * (170 * since + 55 * 0.012 * (1 - std::exp(-since / 0.012)));
      body += level[k] * std::sin(phase) * std::exp(-since / body_decay);
      rattle += level[k] * std::exp(-since / wire_decay);
    }
    signal[i] = 0.55 * body + 2.2 * wires * rattle;
  }
  return to_8bit(std::move(signal), 2.0, 0.001, 0.03);
}

// One stroke on a tuned snare: a drum head ringing at G (196 Hz) with two higher modes, the
// snare wires' hiss, the click of the stick, and the room's tail.
Bytes snare_sound() {
  constexpr std::size_t kCount = 43638;
  constexpr double kHit = 0.002;
  Noise noise(0x534e415245ULL);
  std::vector<double> signal(kCount, 0.0);

  Biquad wire_high = Biquad::high_pass(1800, 0.7);
  Biquad wire_band = Biquad::band_pass(5000, 0.7);
  Biquad click_band = Biquad::band_pass(3000, 1.2);
  Biquad room_low = Biquad::low_pass(2500, 0.7);
  constexpr std::array<double, 3> kModes = {196.0, 311.6, 419.4};
  constexpr std::array<double, 3> kModeLevels = {0.75, 0.35, 0.18};
  constexpr std::array<double, 3> kModeDecays = {0.42, 0.18, 0.09};
  for (std::size_t i = 0; i < kCount; ++i) {
    const double since = seconds(i) - kHit;
    const double white = noise.next();
    const double wires = wire_band.process(wire_high.process(white));
    const double click = click_band.process(white);
    const double room = room_low.process(white);
    if (since < 0) continue;
    double body = 0;
    for (std::size_t m = 0; m < kModes.size(); ++m) {
      // Struck hard, the head starts a little sharp and settles on its tuning.
      const double phase =
          kTwoPi * kModes[m] * (since + 0.06 * 0.03 * (1 - std::exp(-since / 0.03)));
      body += kModeLevels[m] * std::sin(phase) * std::exp(-since / kModeDecays[m]);
    }
    const double wire_level = 1.6 * std::exp(-since / 0.22) * (1 + 0.5 * std::abs(body));
    const double click_level = 3.0 * std::exp(-since / 0.004);
    const double room_level = 0.12 * (1 - std::exp(-since / 0.02)) * std::exp(-since / 0.6);
    signal[i] = body + wire_level * wires + click_level * click + room_level * room;
  }
  return to_8bit(std::move(signal), 1.2, 0.001, 0.05);
}

// A roll on a suspended cymbal: soft mallet strokes 40 ms apart swell the cymbal's shimmer, and
// after the last stroke it rings on and fades.
Bytes cymbal_sound() {
  constexpr std::size_t kCount = 25307;
  constexpr int kStrokes = 19;
  constexpr double kInterval = 0.04;
  Noise noise(0x43494d42ULL);
  std::vector<double> signal(kCount, 0.0);

  std::array<double, kStrokes> start{};
  std::array<double, kStrokes> level{};
  for (int k = 0; k < kStrokes; ++k) {
    start[k] = k * kInterval + 0.003 * noise.next() + 0.003;
    const double swell = k / (kStrokes - 1.0);
    level[k] = (0.25 + 0.75 * swell * swell) * (1 + 0.1 * noise.next());
  }

  // Inharmonic partials, each a band-limited square wave, give the metallic colour.
  constexpr std::array<double, 6> kPartials = {587.0, 845.0, 1063.0, 1502.0, 1552.0, 2296.0};
  Biquad metal_band = Biquad::band_pass(5500, 0.7);
  Biquad hiss_high = Biquad::high_pass(3500, 0.7);
  for (std::size_t i = 0; i < kCount; ++i) {
    const double t = seconds(i);
    double squares = 0;
    for (const double f : kPartials) {
      for (int harmonic = 1; harmonic * f < 10500; harmonic += 2) {
        squares += std::sin(kTwoPi * f * harmonic * t) / harmonic;
      }
    }
    const double metal = metal_band.process(squares / kPartials.size());
    const double hiss = hiss_high.process(noise.next());
    double ring = 0;
    for (int k = 0; k < kStrokes; ++k) {
      const double since = t - start[k];
      if (since < 0) continue;
      ring += level[k] * (1 - std::exp(-since / 0.004)) * std::exp(-since / 0.16);
    }
    signal[i] = ring * (1.2 * metal + 0.7 * hiss);
  }
  return to_8bit(std::move(signal), 1.6, 0.001, 0.06);
}

// An ordinary WAV file: RIFF header, 16-byte "fmt " chunk, "data" chunk with its pad byte when
// the sample count is odd.
Bytes wav_file(const Bytes& samples) {
  const auto count = static_cast<std::uint32_t>(samples.size());
  const std::uint32_t pad = count % 2;
  Bytes out;
  append_text(out, "RIFF");
  append_u32(out, 4 + (8 + 16) + (8 + count + pad));
  append_text(out, "WAVE");
  append_text(out, "fmt ");
  append_u32(out, 16);
  append_u16(out, 1);      // PCM
  append_u16(out, 1);      // one channel
  append_u32(out, 22050);  // samples per second
  append_u32(out, 22050);  // bytes per second
  append_u16(out, 1);      // block size
  append_u16(out, 8);      // bits per sample
  append_text(out, "data");
  append_u32(out, count);
  out.insert(out.end(), samples.begin(), samples.end());
  if (pad != 0) append_u8(out, 0);
  return out;
}

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::cerr << "zarvel_make_media: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zarvel_make_media <out-dir>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::cerr << "zarvel_make_media: cannot make " << directory.string() << ": " << error.message()
              << "\n";
    return 1;
  }
  const std::array<std::uint8_t, 4> fist_colors = {kGreen, kWhite, kMagenta, kTeal};
  bool written = write_file(directory / "zarvel.bmp", bitmap_file(title_picture()));
  for (std::size_t i = 0; i < fist_colors.size(); ++i) {
    written = write_file(directory / ("pesnica" + std::to_string(i + 1) + ".ico"),
                         icon_file(fist_picture(fist_colors[i]))) &&
              written;
  }
  written = write_file(directory / "roll2.wav", wav_file(roll_sound())) && written;
  written = write_file(directory / "snaretun.wav", wav_file(snare_sound())) && written;
  written = write_file(directory / "cimbroll.wav", wav_file(cymbal_sound())) && written;
  return written ? 0 : 1;
}
