// Set-up and the drawn frame of the scene.
#include "scene/scene.h"

#include <span>
#include <vector>

#include "media/color_table.h"
#include "pixels/colors.h"

namespace zarvel {

// Runs before the first frame: one colour table is built from all the pictures and shared by the
// image list and the draw surface, then the fists are scattered. The generator is seeded before
// the first draw, and each slot draws X, Y, DX, DY in that order, so a changed order gives another
// scene for the same seed.
void set_up_scene(SceneState& scene, TDXImageList& images, TDXDraw& draw, RandomGenerator& random,
                  std::uint32_t seed) {
  std::vector<const Picture*> pictures;
  pictures.reserve(images.Count());
  for (std::size_t i = 0; i < images.Count(); ++i) pictures.push_back(&images.Items(i).picture);
  images.ColorTable = build_color_table(pictures);
  draw.ColorTable = images.ColorTable;
  draw.DefColorTable = images.ColorTable;
  draw.UpdatePalette();
  random.seed(seed);
  for (int slot = 1; slot <= kFistSlotCount; ++slot) {
    // Item 0 is the title's picture, so fist images start at 1: slot 5 gives (5 - 1) % 4 + 1 = 1,
    // the same as slot 1.
    const TPictureCollectionItem& image =
        images.Items(static_cast<std::size_t>(image_of_slot(slot)));
    FistSlot& fist = scene.Fists[static_cast<std::size_t>(slot - 1)];
    fist.X = random.RandomBelow(draw.Width() - image.width());
    fist.Y = random.RandomBelow(draw.Height() - image.height());
    // Both steps start at 1 to 3, so every fist first heads right and down.
    fist.DX = random.RandomBelow(3) + 1;
    fist.DY = random.RandomBelow(3) + 1;
  }
}

// Steps first, tests after, and never clamps: a fist at X 1 with DX -3 is drawn at -2, and with a
// new DX of 1 it is still outside at -1 and draws again. Random numbers are used only outside the
// edges, so the tests' order is part of the sequence.
void move_fists(FistSlots& fists, int width, int height, const TDXImageList& images,
                RandomGenerator& random) {
  for (int slot = 1; slot <= kFistSlotCount; ++slot) {
    const TPictureCollectionItem& image =
        images.Items(static_cast<std::size_t>(image_of_slot(slot)));
    FistSlot& fist = fists[static_cast<std::size_t>(slot - 1)];
    fist.X += fist.DX;
    fist.Y += fist.DY;
    // On an axis narrower than the picture both tests can hold; the second decides.
    if (fist.X < 0) fist.DX = random.RandomBelow(3) + 1;
    if (fist.X > width - image.width()) fist.DX = -(random.RandomBelow(3) + 1);
    if (fist.Y < 0) fist.DY = random.RandomBelow(3) + 1;
    if (fist.Y > height - image.height()) fist.DY = -(random.RandomBelow(3) + 1);
  }
}

TitleFrame draw_scene_frame(SceneState& scene, TDXDraw& draw, const TDXImageList& images,
                            RandomGenerator& random) {
  TDirectDrawSurface& back = *draw.Surface();
  move_fists(scene.Fists, back.width(), back.height(), images, random);

  // This frame's places: where the fists land, the title with its ripple either way, the caption.
  std::array<Rect, DrawnPlaces::kCount> places{};
  for (int slot = 1; slot <= kFistSlotCount; ++slot) {
    const FistSlot& fist = scene.Fists[static_cast<std::size_t>(slot - 1)];
    const TPictureCollectionItem& image =
        images.Items(static_cast<std::size_t>(image_of_slot(slot)));
    places[static_cast<std::size_t>(slot - 1)] = {fist.X, fist.Y, image.width(), image.height()};
  }
  // Widened by the ripple's amplitude plus one spare pixel on each side.
  places[kFistSlotCount] = {(back.width() - kTitleWidth) / 2 - kTitleAmplitude - 1,
                            (back.height() - kTitleHeight) / 2,
                            kTitleWidth + 2 * kTitleAmplitude + 2, kTitleHeight};
  TDirectDrawSurfaceCanvas& canvas = draw.Canvas();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Color = clWhite;
  canvas.Font.Size = 4;
  const int caption_top = back.height() - 12;
  // Measured with the font set just above and the same arguments as the later TextOut, so the
  // cleared place matches the drawn caption.
  places[kFistSlotCount + 1] = canvas.TextRect(0, caption_top, kCaptionLine);

  // The clear. Moving before it changes nothing: the move reads no pixel.
  DrawnPlaces& drawn = scene.drawn;
  Damage cleared;
  cleared.set_bounds(back.width(), back.height());
  if (drawn.valid && drawn.generation == draw.contents_generation()) {
    // Without a trusted previous frame the damage stays whole. Otherwise the old places wipe last
    // frame's pictures, and the new ones report what is about to be drawn.
    cleared.clear();
    for (const Rect& rect : drawn.rects) cleared.add(rect);
    for (const Rect& rect : places) cleared.add(rect);
  }
  if (cleared.whole()) {
    back.fill(kBackgroundRawValue);
    draw.damage().mark_whole();
  } else {
    for (const Rect& rect : cleared.rects()) {
      back.fill_rect(rect, kBackgroundRawValue);
      draw.damage().add(rect);
    }
  }
  // A surface that refuses blits keeps whatever it held: the next frame clears it all.
  drawn.valid = !back.lost() && !back.locked();
  drawn.generation = draw.contents_generation();
  drawn.rects = places;

  // Slot 8 first, so that the lower slot numbers lie on top.
  for (int slot = kFistSlotCount; slot >= 1; --slot) {
    const FistSlot& fist = scene.Fists[static_cast<std::size_t>(slot - 1)];
    images.Items(static_cast<std::size_t>(image_of_slot(slot))).Draw(back, fist.X, fist.Y, 0);
  }
  // Drawn after the fists, so the title covers them; the caption follows on top of both.
  const TitleFrame title = draw_title(images.Items(0), back, scene.TitlePhase);

  canvas.TextOut(0, caption_top, kCaptionLine);
  canvas.Release();

  draw.Flip();
  return title;
}
}  // namespace zarvel
