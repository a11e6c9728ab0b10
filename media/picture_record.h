// The reader of a stored picture (an image list item's `Picture.Data`): one length byte, the
// picture's class name, then the class's own data, a device-independent bitmap for "TDIB" or a
// complete icon file for "TIcon".
#pragma once

#include <cstddef>
#include <span>

#include "pixels/picture.h"

namespace zarvel {

// Decodes the record into palette indices, top row first, with the picture's colour table
// (always 2^bits entries: a shorter stored table is padded with zero entries).
// "TDIB": a bitmap information header (1, 4 or 8 bits per pixel, uncompressed, bottom-up or
// top-down), its colour table and its rows. "TIcon": the first image of the icon file (1, 4 or
// 8 bits per pixel), with the icon's mask in `Picture::transparent` unless the mask is all zero.
// Raises EReadError for anything malformed or unsupported; reads nothing outside `record` and
// allocates no more than the record's own bytes can fill.
Picture read_picture_record(std::span<const std::byte> record);

}  // namespace zarvel
