// Conversions from media files to stored records, each checked by the reader of its record.
#include "media/stored_records.h"

#include <string>
#include <string_view>

#include "base/errors.h"
#include "media/byte_reader.h"
#include "media/byte_writer.h"
#include "media/picture_record.h"
#include "media/wave_record.h"

namespace zarvel {
namespace {

constexpr std::size_t kBitmapFileHeaderSize = 14;
// What the stored sound records add to the true RIFF size.
constexpr std::uint32_t kStoredRiffSizeExcess = 10;

std::vector<std::byte> class_name_prefix(std::string_view name) {
  std::vector<std::byte> bytes;
  append_u8(bytes, static_cast<std::uint32_t>(name.size()));
  append_text(bytes, name);
  return bytes;
}

}  // namespace

std::vector<std::byte> picture_record_from_bmp_file(std::span<const std::byte> file) {
  ByteReader reader(file, "The bitmap file");
  if (!bytes_equal_text(reader.take(2, "its file header"), "BM")) {
    reader.fail("does not start with \"BM\"");
  }
  reader.skip(8, "its file header");  // file size and two reserved fields
  const std::uint32_t pixel_offset = reader.u32("its file header");

  std::vector<std::byte> record = class_name_prefix("TDIB");
  record.insert(record.end(), file.begin() + kBitmapFileHeaderSize, file.end());
  const Picture picture = read_picture_record(record);

  // The stored form has no file header to say where the pixels are: they must follow the
  // colour table directly, as the reader expects them.
  ByteReader dib(reader.rest(), "The bitmap file");
  const std::uint64_t expected_offset = kBitmapFileHeaderSize +
                                        std::uint64_t{dib.u32("its information header")} +
                                        4 * std::uint64_t{picture.colors.size()};
  if (pixel_offset != expected_offset) {
    reader.fail("has its pixels at byte " + std::to_string(pixel_offset) +
                " instead of right after its colour table (byte " +
                std::to_string(expected_offset) + ")");
  }
  return record;
}

std::vector<std::byte> picture_record_from_ico_file(std::span<const std::byte> file) {
  std::vector<std::byte> record = class_name_prefix("TIcon");
  record.insert(record.end(), file.begin(), file.end());
  read_picture_record(record);
  return record;
}

std::vector<std::byte> wave_record_from_wav_file(std::span<const std::byte> file) {
  ByteReader reader(file, "The WAV file");
  if (!bytes_equal_text(reader.take(4, "its RIFF header"), "RIFF")) {
    reader.fail("does not start with \"RIFF\"");
  }
  const std::uint32_t riff_size = reader.u32("its RIFF header");
  if (riff_size != file.size() - 8) {
    reader.fail("has a RIFF size of " + std::to_string(riff_size) + ", but " +
                std::to_string(file.size() - 8) + " bytes follow it");
  }
  const Wave wave = read_wave_record(file);

  std::vector<std::byte> record;
  append_text(record, "RIFF");
  append_u32(record, 0);  // filled in below, once the length is known
  append_text(record, "WAVE");
  append_text(record, "fmt ");
  append_u32(record, 16);
  append_u16(record, wave.format.format_tag);
  append_u16(record, wave.format.channels);
  append_u32(record, wave.format.samples_per_second);
  append_u32(record, wave.format.bytes_per_second);
  append_u16(record, wave.format.block_align);
  append_u16(record, wave.format.bits_per_sample);
  append_text(record, "data");
  append_u32(record, static_cast<std::uint32_t>(wave.samples.size()));
  for (const std::uint8_t sample : wave.samples) append_u8(record, sample);
  // One final zero byte; for odd data it is the chunk's pad byte.
  record.push_back(std::byte{0});

  const auto follows = static_cast<std::uint32_t>(record.size() - 8);
  write_u32_at(record, 4, follows + kStoredRiffSizeExcess);
  return record;
}

}  // namespace zarvel
