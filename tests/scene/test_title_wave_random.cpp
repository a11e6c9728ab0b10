// The fast wave-and-fade draw against the plain reference: random pictures, surfaces and
// arguments in every pixel format, and the extremes of the arguments' range.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "scene/title_wave.h"
#include "scene/title_wave_reference.h"
#include "tests/scene/test_title_support.h"

namespace zarvel {
namespace {

using namespace title_test;

// Draws each set of arguments twice, once with the fast routine and once with the plain reference,
// and demands identical bytes from the two. One test feeds both routines seeded random pictures,
// surfaces and arguments; the other walks a fixed table of values near the ends of the int range.
// Both pass through one comparison helper, which also reports whether the surface changed. The
// random test counts those reports by kind, so that a run in which hardly anything was drawn
// cannot pass. The argument set is printed with a mismatch, so the failing call can be written out
// by hand.
struct Arguments {
  int x, y, width, height, pattern, amplitude, wave_length, phase, alpha;
};

std::string describe(const Arguments& a) {
  return "x " + std::to_string(a.x) + " y " + std::to_string(a.y) + " width " +
         std::to_string(a.width) + " height " + std::to_string(a.height) + " pattern " +
         std::to_string(a.pattern) + " amplitude " + std::to_string(a.amplitude) + " wave length " +
         std::to_string(a.wave_length) + " phase " + std::to_string(a.phase) + " alpha " +
         std::to_string(a.alpha);
}

// Every draw advances the one engine, so the pictures and arguments depend on the order of calls
// as well as on the seed. Adding a draw anywhere changes all the cases after it.
class Randomness {
 public:
  explicit Randomness(std::uint32_t seed) : engine_(seed) {}
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(int percent) { return between(0, 99) < percent; }
  std::uint32_t bits() { return static_cast<std::uint32_t>(engine_()); }

  // A raw pixel of the format: often the colour key (for 32-bit pixels with a random top byte,
  // which must still count as the key), otherwise any value the pixel's bytes can hold.
  std::uint32_t raw_pixel(PixelFormat format) {
    const int bytes = traits(format).bytes_per_pixel;
    // Four bytes need their own branch because shifting a 32-bit value by 32 is undefined. Two
    // bytes give (1 << 16) - 1 = 0xFFFF.
    const std::uint32_t all = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    if (chance(30)) return format == PixelFormat::Xrgb8888 ? bits() & 0xFF000000u : 0;
    return bits() & all;
  }

  // A size for the drawn title: mostly the pattern's own, often scaled, sometimes larger than
  // any surface, now and then refused.
  int size(int pattern_size, int surface_size) {
    // One draw picks the kind: 40 in 100 keep the pattern's size, 40 are scaled, 15 are huge and 5
    // are zero or negative. A 24-pixel pattern on a 48-pixel surface is scaled to at most 3 * 24 +
    // 48 = 120.
    const int kind = between(0, 99);
    if (kind < 40) return pattern_size;
    if (kind < 80) return between(1, 3 * pattern_size + surface_size);
    if (kind < 95) return between(1000, 1000000);
    return between(-3, 0);
  }

 private:
  std::mt19937 engine_;
};

void fill_randomly(Surface& surface, Randomness& random) {
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x)
      surface.set_pixel(x, y, random.raw_pixel(surface.format()));
  }
}

TPictureCollectionItem random_item(PixelFormat format, Randomness& random) {
  const int width = random.between(1, 24);
  const int height = random.between(1, 16);
  TPictureCollectionItem item = make_solid_item(width, height, kWhite, format);
  // The pattern size need not divide the picture evenly: a width of 24 may get patterns 7 wide.
  // Width and height are changed independently, so an item may have either, both or neither.
  if (random.chance(25)) item.PatternWidth = random.between(1, width);
  if (random.chance(25)) item.PatternHeight = random.between(1, height);
  auto lock = item.drawable()->lock();
  fill_randomly(lock->surface(), random);
  return item;
}

// Draws with both versions on copies of one surface and reports whether anything was drawn.
bool fast_equals_reference(const TPictureCollectionItem& item, const TDirectDrawSurface& start,
                           const Arguments& a) {
  // Both routines start from the same pixels, and the starting surface stays untouched because the
  // last line compares against it.
  TDirectDrawSurface fast = start;
  TDirectDrawSurface reference = start;
  draw_wave_alpha(item, fast, a.x, a.y, a.width, a.height, a.pattern, a.amplitude, a.wave_length,
                  a.phase, a.alpha);
  draw_wave_alpha_reference(item, reference, a.x, a.y, a.width, a.height, a.pattern, a.amplitude,
                            a.wave_length, a.phase, a.alpha);
  EXPECT_EQ(bytes_of(fast), bytes_of(reference)) << describe(a);
  // Drawing must leave neither the target nor the picture locked, whatever the arguments were,
  // including those that are refused.
  EXPECT_FALSE(fast.locked());
  EXPECT_FALSE(item.drawable()->locked());
  // A draw that happens to write the bytes already there counts as nothing drawn, so the caller's
  // counters can only be too low, never too high.
  return bytes_of(fast) != bytes_of(start);
}

TEST(TitleWaveFastPath, EqualsTheReferenceOnRandomSurfacesInEveryFormat) {
  for (const PixelFormat format : kAllPixelFormats) {
    SCOPED_TRACE(traits(format).name);
    // The format is added to the seed, so each format gets its own sequence and can be run again
    // without the formats before it.
    Randomness random(20240601u + static_cast<std::uint32_t>(format));
    int drawn = 0;
    int drawn_scaled = 0;
    int drawn_at_full_alpha = 0;
    int drawn_cut_above_or_left = 0;
    constexpr int kRounds = 800;
    for (int round = 0; round < kRounds; ++round) {
      const TPictureCollectionItem item = random_item(format, random);
      TDirectDrawSurface surface(random.between(1, 48), random.between(1, 32), format);
      fill_randomly(surface.pixels(), random);
      Arguments a{};
      a.width = random.size(item.width(), surface.width());
      a.height = random.size(item.height(), surface.height());
      // Mostly overlapping the surface, a few pixels past it on either side now and then.
      a.x = random.between(-std::min(a.width, 100000) - 3, surface.width() + 2);
      // With a height of 20 the lowest y is -23, which puts the title wholly above the surface.
      // The cap keeps a title a million pixels high starting no further than 100003 above the top,
      // so it still reaches across the surface. A refused height of -3 gives a lower bound of 0,
      // so the range stays valid.
      a.y = random.between(-std::min(a.height, 100000) - 3, surface.height() + 2);
      // One round in ten may also pick the index just before the first pattern or just after the
      // last.
      a.pattern = random.chance(90) ? random.between(0, item.pattern_count() - 1)
                                    : random.between(-1, item.pattern_count());
      a.amplitude = random.between(-12, 12);
      // Zero gets its own chance because the wide range would hit it only about once in 321 draws.
      a.wave_length = random.chance(10) ? 0 : random.between(-120, 200);
      a.phase = random.between(-700, 700);
      // Of 100 rounds about 80 blend with a partial alpha, 15 use 255 or more, and 5 use zero or
      // less.
      const int alpha_kind = random.between(0, 99);
      a.alpha = alpha_kind < 80   ? random.between(1, 254)
                : alpha_kind < 95 ? random.between(255, 1000)
                                  : random.between(-3, 0);
      if (fast_equals_reference(item, surface, a)) {
        ++drawn;
        if (a.width != item.width() || a.height != item.height()) ++drawn_scaled;
        if (a.alpha >= 255) ++drawn_at_full_alpha;
        if (a.x < 0 || a.y < 0) ++drawn_cut_above_or_left;
      }
      // The first mismatch ends the whole test, so one fault does not fill the log with hundreds
      // of rounds; the formats after it are then not run.
      if (HasFailure()) return;
    }
    // Enough rounds of every kind must actually draw, or the comparison proves little.
    EXPECT_GT(drawn, kRounds / 3);
    // With 800 rounds the counts must exceed 266 drawn, 80 scaled, 20 at full alpha and 80 cut.
    // Changing the odds above can break these floors without any fault in the drawing.
    EXPECT_GT(drawn_scaled, kRounds / 10);
    EXPECT_GT(drawn_at_full_alpha, kRounds / 40);
    EXPECT_GT(drawn_cut_above_or_left, kRounds / 10);
  }
}

TEST(TitleWaveFastPath, EqualsTheReferenceAtTheEndsOfTheArgumentsRange) {
  // The rows aim at sums and products that do not fit an int. The second starts at INT_MAX with a
  // width of INT_MAX, so its right edge overflows, while the third starts at -1073741823 and ends
  // near 1073741824, so it spans the whole surface.
  const Arguments cases[] = {
      {INT_MIN, 0, INT_MAX, 53, 0, 7, 75, 0, 237},
      {INT_MAX, 0, INT_MAX, 53, 0, 7, 75, 0, 237},
      {-INT_MAX / 2, 2, INT_MAX, 5, 0, 7, 75, 0, 237},
      {2, INT_MIN, 10, INT_MAX, 0, 7, 75, 0, 237},
      {2, -INT_MAX / 2, 10, INT_MAX, 0, 7, 1, 0, 100},
      {2, 2, 10, 10, 0, INT_MAX, 75, 0, 237},
      {2, 2, 10, 10, 0, INT_MIN, 75, 0, 237},
      {2, 2, 10, 10, 0, 3, 1, INT_MAX, 237},
      {2, 2, 10, 10, 0, 3, -1, INT_MIN, 237},
      {2, 2, 10, 10, 0, 3, INT_MAX, 5, 237},
      {2, 2, 10, 10, 0, 3, INT_MIN, 5, 237},
      {2, 2, 10, 10, 0, 3, 75, 5, INT_MAX},
      {2, 2, 1, 1, 0, 3, 75, 5, 200},
  };
  for (const PixelFormat format : kAllPixelFormats) {
    SCOPED_TRACE(traits(format).name);
    Randomness random(7u);
    const TPictureCollectionItem item = make_solid_item(20, 6, kWhite, format);
    {
      // The inner block releases the lock before the draws, which expect the picture to be
      // unlocked afterwards.
      auto lock = item.drawable()->lock();
      fill_randomly(lock->surface(), random);
    }
    TDirectDrawSurface surface(40, 30, format);
    fill_randomly(surface.pixels(), random);
    // The result is ignored because a row may rightly draw nothing; only equal bytes and released
    // locks matter here.
    for (const Arguments& a : cases) fast_equals_reference(item, surface, a);
  }
}

}  // namespace
}  // namespace zarvel
