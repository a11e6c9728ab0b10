// Stored definitions of sound components built by hand for the sound tests: wave records in the
// layout of the stored ones, and the properties of DXSound1 and DXWaveList1 around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "shell/stored_object.h"

namespace zarvel::testing {

inline void append_text(std::vector<std::byte>& bytes, const char* text) {
  for (; *text != '\0'; ++text) bytes.push_back(static_cast<std::byte>(*text));
}

inline void append_u32(std::vector<std::byte>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::byte>(value >> shift));
}

inline void append_u16(std::vector<std::byte>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::byte>(value & 0xFF));
  bytes.push_back(static_cast<std::byte>(value >> 8));
}

// A RIFF "WAVE" record of 8-bit mono PCM as the definition stores it: "fmt ", "data" (with its
// pad byte after an odd length) and one final zero byte; the RIFF size overstated by 10.
inline std::vector<std::byte> wave_record(const std::vector<std::uint8_t>& samples,
                                          std::uint32_t rate = 22050) {
  std::vector<std::byte> bytes;
  const auto data_size = static_cast<std::uint32_t>(samples.size());
  append_text(bytes, "RIFF");
  append_u32(bytes, 4 + 24 + 8 + data_size + (data_size % 2) + 10);
  append_text(bytes, "WAVE");
  append_text(bytes, "fmt ");
  append_u32(bytes, 16);
  append_u16(bytes, 1);
  append_u16(bytes, 1);
  append_u32(bytes, rate);
  append_u32(bytes, rate);
  append_u16(bytes, 1);
  append_u16(bytes, 8);
  append_text(bytes, "data");
  append_u32(bytes, data_size);
  for (const std::uint8_t sample : samples) bytes.push_back(static_cast<std::byte>(sample));
  if (data_size % 2 != 0) bytes.push_back(std::byte{0});
  bytes.push_back(std::byte{0});
  return bytes;
}

// Quiet, irregular samples (129 to 138, never the silent 128): a copy that started a frame
// early or late changes the sum, and a dozen copies still sum without clamping.
inline std::vector<std::uint8_t> test_samples(std::size_t frames, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> samples(frames);
  std::uint32_t state = seed;
  for (std::uint8_t& sample : samples) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<std::uint8_t>(129 + (state >> 24) % 10);
  }
  return samples;
}

inline StoredProperty identifier(std::string name, std::string text) {
  StoredProperty property{std::move(name), {}};
  property.value.kind = StoredValue::Kind::Identifier;
  property.value.text = std::move(text);
  return property;
}

inline StoredProperty integer(std::string name, std::int64_t value) {
  StoredProperty property{std::move(name), {}};
  property.value.kind = StoredValue::Kind::Integer;
  property.value.integer = value;
  return property;
}

inline StoredProperty text(std::string name, std::string value) {
  StoredProperty property{std::move(name), {}};
  property.value.kind = StoredValue::Kind::String;
  property.value.text = std::move(value);
  return property;
}

inline StoredProperty set(std::string name, std::vector<std::string> members) {
  StoredProperty property{std::move(name), {}};
  property.value.kind = StoredValue::Kind::Set;
  property.value.set = std::move(members);
  return property;
}

inline StoredProperty binary(std::string name, std::vector<std::byte> bytes) {
  StoredProperty property{std::move(name), {}};
  property.value.kind = StoredValue::Kind::Binary;
  property.value.binary = std::move(bytes);
  return property;
}

struct ItemSettings {
  std::string name;
  std::vector<std::uint8_t> samples;
  bool looped = false;
  int max_playing_count = 0;
};

inline StoredItem wave_item(const ItemSettings& settings) {
  return StoredItem{{identifier("Looped", settings.looped ? "True" : "False"),
                     integer("MaxPlayingCount", settings.max_playing_count),
                     text("Name", settings.name),
                     binary("Wave.WAVE", wave_record(settings.samples))}};
}

// DXWaveList1's properties: DXSound = DXSound1 and the items in order.
inline std::vector<StoredProperty> wave_list_properties(std::initializer_list<ItemSettings> items) {
  StoredProperty collection{"Items", {}};
  collection.value.kind = StoredValue::Kind::Collection;
  for (const ItemSettings& item : items) collection.value.items.push_back(wave_item(item));
  return {identifier("DXSound", "DXSound1"), std::move(collection)};
}

// DXSound1's properties as stored: AutoInitialize = True, Options = [].
inline std::vector<StoredProperty> sound_properties(std::vector<std::string> options = {},
                                                    bool auto_initialize = true) {
  return {identifier("AutoInitialize", auto_initialize ? "True" : "False"),
          set("Options", std::move(options))};
}

}  // namespace zarvel::testing
