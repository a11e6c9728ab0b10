// Bounds-checked little-endian field reads for the media readers.
#include "media/byte_reader.h"

#include "base/errors.h"

namespace zarvel {

// The fixed-size reads all come through here. The count is compared while still 64-bit, so an
// oversized length is refused before the cast to size_t could shorten it. On failure fail() throws
// and the position stays where it was.
std::span<const std::byte> ByteReader::take(std::uint64_t count, std::string_view field) {
  if (count > remaining()) {
    fail("ends inside " + std::string(field) + " (" + std::to_string(count) + " bytes needed, " +
         std::to_string(remaining()) + " left)");
  }
  const std::span<const std::byte> taken =
      bytes_.subspan(position_, static_cast<std::size_t>(count));
  position_ += static_cast<std::size_t>(count);
  return taken;
}

// Cannot fail: at the end of the data it gives an empty span.
std::span<const std::byte> ByteReader::rest() {
  const std::span<const std::byte> taken = bytes_.subspan(position_);
  position_ = bytes_.size();
  return taken;
}

std::uint8_t ByteReader::u8(std::string_view field) {
  return std::to_integer<std::uint8_t>(take(1, field)[0]);
}

std::uint16_t ByteReader::u16(std::string_view field) {
  const std::span<const std::byte> b = take(2, field);
  // Low byte first: bytes 34 12 (hex) give 0x1234.
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[0]) |
                                    (std::to_integer<unsigned>(b[1]) << 8));
}

std::uint32_t ByteReader::u32(std::string_view field) {
  const std::span<const std::byte> b = take(4, field);
  // Each byte is widened to unsigned 32 bits before shifting, so a top byte of 0x80 or more does
  // not shift into the sign of an int.
  return std::to_integer<std::uint32_t>(b[0]) | (std::to_integer<std::uint32_t>(b[1]) << 8) |
         (std::to_integer<std::uint32_t>(b[2]) << 16) |
         (std::to_integer<std::uint32_t>(b[3]) << 24);
}

// Reuses the bit pattern as two's complement: FF FF FF FF gives -1.
std::int32_t ByteReader::i32(std::string_view field) {
  return static_cast<std::int32_t>(u32(field));
}

void ByteReader::fail(std::string_view problem) const {
  throw EReadError(subject_ + " " + std::string(problem));
}

std::string printable_text(std::span<const std::byte> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const std::byte b : bytes) {
    const auto c = std::to_integer<unsigned char>(b);
    text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return text;
}

bool bytes_equal_text(std::span<const std::byte> bytes, std::string_view text) {
  // Unequal lengths never match, which also keeps the index below inside both.
  if (bytes.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::to_integer<unsigned char>(bytes[i]) != static_cast<unsigned char>(text[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace zarvel
