// libFuzzer target for the picture record reader: any bytes either decode or raise EReadError;
// anything else (a crash, an out-of-bounds read, another exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/errors.h"
#include "media/picture_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> record(reinterpret_cast<const std::byte*>(data), size);
  try {
    const zarvel::Picture picture = zarvel::read_picture_record(record);
    // A decoded picture keeps its promises: one index per pixel, each inside its colour table,
    // which has 2^bits entries.
    const auto pixels =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (picture.indices.size() != pixels) __builtin_trap();
    if (picture.colors.size() != (std::size_t{1} << picture.bits_per_pixel)) __builtin_trap();
    if (!picture.transparent.empty() && picture.transparent.size() != pixels) __builtin_trap();
    for (const std::uint8_t index : picture.indices) {
      if (index >= picture.colors.size()) __builtin_trap();
    }
  } catch (const zarvel::EReadError&) {
  }
  return 0;
}
