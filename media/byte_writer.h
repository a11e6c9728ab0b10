// Little-endian writing of stored bytes, the counterpart of ByteReader: the record makers and
// the tests' builders of bitmaps, icons, RIFF files and records all write their fields here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarvel {

// Each appends the low 8, 16 or 32 bits of `value`, lowest byte first.
inline void append_u8(std::vector<std::byte>& out, std::uint32_t value) {
  out.push_back(static_cast<std::byte>(value & 0xFFu));
}
inline void append_u16(std::vector<std::byte>& out, std::uint32_t value) {
  append_u8(out, value);
  append_u8(out, value >> 8);
}
inline void append_u32(std::vector<std::byte>& out, std::uint32_t value) {
  append_u16(out, value);
  append_u16(out, value >> 16);
}

// The characters' bytes, without a terminator or a length.
inline void append_text(std::vector<std::byte>& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::byte>(c));
}

inline void append_bytes(std::vector<std::byte>& out, std::span<const std::byte> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Each overwrites the field at `offset`, which must lie inside `bytes` (a size filled in once
// what follows it is known).
inline void write_u8_at(std::span<std::byte> bytes, std::size_t offset, std::uint32_t value) {
  bytes[offset] = static_cast<std::byte>(value & 0xFFu);
}
inline void write_u16_at(std::span<std::byte> bytes, std::size_t offset, std::uint32_t value) {
  write_u8_at(bytes, offset, value);
  write_u8_at(bytes, offset + 1, value >> 8);
}
inline void write_u32_at(std::span<std::byte> bytes, std::size_t offset, std::uint32_t value) {
  write_u16_at(bytes, offset, value);
  write_u16_at(bytes, offset + 2, value >> 16);
}

}  // namespace zarvel
