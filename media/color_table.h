// The image list's colour table: 16 fixed colours, then the colours that the pictures offer.
#pragma once

#include <span>

#include "pixels/picture.h"

namespace zarvel {

// The 16 fixed colours at entries 0 to 7 and 248 to 255, the rest zero and free. Then each
// picture in order offers colours: a bitmap (`TDIB`) of 8 or fewer bits per pixel offers all 256
// entries of its own colour table, zero past its own colours; an icon offers none. An offered
// colour equal in all four bytes to a used entry is passed over, any other takes the lowest
// free entry, and one that finds no free entry is dropped. Once a picture has left no entry
// free, the remaining pictures are not looked at.
// The pointers must not be null.
FullColorTable build_color_table(std::span<const Picture* const> pictures);

}  // namespace zarvel
