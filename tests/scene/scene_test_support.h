// Small image lists for scene tests: a title and four fists of one flat colour each, so that a
// pixel tells which slot covers it.
#pragma once

#include <vector>

#include "display/dx_image_list.h"
#include "pixels/picture.h"

namespace zarvel::testing_support {

// A picture of `width` x `height` pixels of palette index 1 in `color`, with black (index 0)
// where `holes` says, for the "black between the fingers is transparent" cases.
inline Picture flat_picture(int width, int height, Rgb color,
                            PictureClass picture_class = PictureClass::Icon) {
  Picture picture;
  picture.picture_class = picture_class;
  picture.width = width;
  picture.height = height;
  picture.bits_per_pixel = 4;
  picture.colors.assign(16, ColorTableEntry{});
  picture.colors[1] = {color.blue, color.green, color.red, 0};
  picture.indices.assign(static_cast<std::size_t>(width * height), 1);
  return picture;
}

inline constexpr Rgb kSlotColors[5] = {
    {255, 255, 255}, {0, 255, 0}, {255, 255, 255}, {255, 0, 255}, {0, 128, 128}};

// Image 0 a title-sized black picture (draws nothing), images 1 to 4 flat 32 x 32 fists.
inline void fill_image_list(TDXImageList& images) {
  images.Clear();
  for (int i = 0; i < 5; ++i) {
    TPictureCollectionItem item;
    item.Name = i == 0 ? "zarvel" : "pesnica" + std::to_string(i);
    item.picture = i == 0 ? flat_picture(198, 53, {0, 0, 0}, PictureClass::Dib)
                          : flat_picture(32, 32, kSlotColors[i]);
    if (i == 0) item.picture.colors[1] = {};  // all black: the title leaves every pixel alone
    images.Add(std::move(item));
  }
}

}  // namespace zarvel::testing_support
