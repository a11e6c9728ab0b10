// Bounds-checked little-endian reading of stored bytes, shared by the media readers. Every
// read that would pass the end raises EReadError naming what was being read, so a reader never
// touches a byte outside its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarvel {

class ByteReader {
 public:
  // `subject` names the input in messages, for example "The picture record".
  ByteReader(std::span<const std::byte> bytes, std::string_view subject)
      : bytes_(bytes), subject_(subject) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  const std::string& subject() const { return subject_; }

  // Each reads a little-endian field and moves past it; `field` names it in the error message.
  std::uint8_t u8(std::string_view field);
  std::uint16_t u16(std::string_view field);
  std::uint32_t u32(std::string_view field);
  std::int32_t i32(std::string_view field);

  // The next `count` bytes, moving past them.
  std::span<const std::byte> take(std::uint64_t count, std::string_view field);
  void skip(std::uint64_t count, std::string_view field) { take(count, field); }
  // Everything from the current position on, moving to the end.
  std::span<const std::byte> rest();

  // Raises EReadError with "<subject> <problem>".
  [[noreturn]] void fail(std::string_view problem) const;

 private:
  std::span<const std::byte> bytes_;
  std::string subject_;
  std::size_t position_ = 0;
};

// The four bytes of a chunk or class identifier as text, with anything unprintable shown as
// '?', so that error messages stay readable whatever the input holds.
std::string printable_text(std::span<const std::byte> bytes);

// True when the bytes are exactly the ASCII characters of `text`.
bool bytes_equal_text(std::span<const std::byte> bytes, std::string_view text);

}  // namespace zarvel
