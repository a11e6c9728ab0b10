// libFuzzer target for the wave record reader: any bytes either read or raise EReadError;
// anything else (a crash, an out-of-bounds read, another exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/errors.h"
#include "media/wave_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> record(reinterpret_cast<const std::byte*>(data), size);
  try {
    const zarvel::Wave wave = zarvel::read_wave_record(record);
    // What is read comes from the record and holds whole sample frames.
    if (wave.samples.size() > size) __builtin_trap();
    if (wave.format.block_align == 0 || wave.samples.size() % wave.format.block_align != 0) {
      __builtin_trap();
    }
  } catch (const zarvel::EReadError&) {
  }
  return 0;
}
