// Walking the chunks of a stored RIFF "WAVE" record to its format and its sample data.
#include "media/wave_record.h"

#include <optional>
#include <string>

#include "base/errors.h"
#include "media/byte_reader.h"

namespace zarvel {
namespace {

// Equals the widths that read_format takes in turn: 2 + 2 + 4 + 4 + 2 + 2. A longer chunk is
// accepted, but its bytes past these are ignored.
constexpr std::uint32_t kFormatChunkSize = 16;

// Looks at the raw bytes, since printable_text turns every unprintable byte into '?' and would
// hide which ones were zero.
bool is_zero_identifier(std::span<const std::byte> identifier) {
  for (const std::byte b : identifier) {
    if (b != std::byte{0}) return false;
  }
  return true;
}

// Besides decoding the fields, this guarantees a nonzero block_align, which read_wave_record later
// divides by.
WaveFormat read_format(ByteReader& reader, std::span<const std::byte> body) {
  ByteReader fields(body, reader.subject() + "'s fmt chunk");
  WaveFormat format;
  format.format_tag = fields.u16("its format tag");
  format.channels = fields.u16("its channel count");
  format.samples_per_second = fields.u32("its sample rate");
  format.bytes_per_second = fields.u32("its byte rate");
  format.block_align = fields.u16("its block size");
  format.bits_per_sample = fields.u16("its bits per sample");

  if (format.format_tag != kWaveFormatPcm) {
    fields.fail("has format tag " + std::to_string(format.format_tag) +
                "; only PCM (1) is supported");
  }
  if (format.bits_per_sample != 8 && format.bits_per_sample != 16) {
    fields.fail("has " + std::to_string(format.bits_per_sample) +
                " bits per sample; only 8 and 16 are supported");
  }
  if (format.channels == 0) fields.fail("has no channels");
  if (format.samples_per_second == 0) fields.fail("has a sample rate of 0");
  // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes. With at least one channel and 8 bits, the
  // result is never 0.
  const std::uint32_t frame_bytes = std::uint32_t{format.channels} * format.bits_per_sample / 8;
  if (format.block_align != frame_bytes) {
    fields.fail("has a block size of " + std::to_string(format.block_align) + " bytes, but " +
                std::to_string(format.channels) + " channels of " +
                std::to_string(format.bits_per_sample) + " bits take " +
                std::to_string(frame_bytes));
  }
  // Multiplied in 64 bits, because a large sample rate times the frame size can exceed 32 bits and
  // wrap to a matching value. At 44100 frames of 4 bytes, the byte rate must be 176400.
  if (std::uint64_t{format.samples_per_second} * frame_bytes != format.bytes_per_second) {
    fields.fail("has a byte rate of " + std::to_string(format.bytes_per_second) +
                ", which does not match its sample rate and block size");
  }
  return format;
}

}  // namespace

Wave read_wave_record(std::span<const std::byte> record) {
  ByteReader reader(record, "The wave record");
  if (!bytes_equal_text(reader.take(4, "its RIFF header"), "RIFF")) {
    reader.fail("does not start with \"RIFF\"");
  }
  reader.skip(4, "its RIFF header");  // the RIFF size, which the stored records overstate
  if (const std::span<const std::byte> form = reader.take(4, "its RIFF header");
      !bytes_equal_text(form, "WAVE")) {
    reader.fail("is a RIFF file of form \"" + printable_text(form) + "\", not \"WAVE\"");
  }

  std::optional<WaveFormat> format;
  // A chunk header takes 8 bytes, so a shorter tail is left unread and raises no error by itself.
  while (reader.remaining() >= 8) {
    const std::span<const std::byte> identifier = reader.take(4, "a chunk header");
    if (is_zero_identifier(identifier)) break;
    const std::string name = printable_text(identifier);
    const std::uint32_t size = reader.u32("a chunk header");
    // Checked before take so that the message can name the chunk and both sizes.
    if (size > reader.remaining()) {
      reader.fail("has a \"" + name + "\" chunk of " + std::to_string(size) +
                  " bytes that runs past its end (" + std::to_string(reader.remaining()) +
                  " bytes left)");
    }
    const std::span<const std::byte> body = reader.take(size, "a chunk");
    // Chunks start on even offsets: an odd-sized chunk is followed by a pad byte, which may be
    // missing only at the very end.
    if (size % 2 != 0 && reader.remaining() > 0) reader.skip(1, "a chunk's pad byte");

    // Comparing the printable form is exact here: neither name contains '?', so a replaced byte
    // cannot produce a match.
    if (name == "fmt ") {
      if (size < kFormatChunkSize) {
        reader.fail("has a fmt chunk of " + std::to_string(size) +
                    " bytes; at least 16 are needed");
      }
      // The first fmt chunk wins; a later one must still be long enough, but its fields are not
      // checked.
      if (!format) format = read_format(reader, body.first(kFormatChunkSize));
    } else if (name == "data") {
      if (!format) reader.fail("has its data chunk before any fmt chunk");
      // With 4-byte frames, 10 bytes leave 2 over and are refused. A size of 0 passes and gives a
      // Wave without samples.
      if (size % format->block_align != 0) {
        reader.fail("has a data chunk of " + std::to_string(size) +
                    " bytes, which is not a whole number of " +
                    std::to_string(format->block_align) + "-byte sample frames");
      }
      Wave wave;
      wave.format = *format;
      wave.samples.resize(body.size());
      for (std::size_t i = 0; i < body.size(); ++i) {
        wave.samples[i] = std::to_integer<std::uint8_t>(body[i]);
      }
      return wave;
    }
  }
  // Reached when the walk ends without a data chunk, whether by a short tail or a zero identifier.
  // As fail never returns, no return value is needed.
  reader.fail(format ? "has no data chunk" : "has no fmt chunk");
}

}  // namespace zarvel
