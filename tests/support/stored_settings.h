// Stored settings built by hand for tests: one property of each kind, and the sound list's wave
// records, items and properties in the layout that the main window stores them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "definition/stored_object.h"
#include "media/byte_writer.h"

namespace zarvel::testing_support {

inline StoredProperty setting_of_kind(std::string name, StoredValue::Kind kind) {
  StoredProperty property{std::move(name), {}};
  property.value.kind = kind;
  return property;
}

inline StoredProperty identifier_setting(std::string name, std::string identifier) {
  StoredProperty property = setting_of_kind(std::move(name), StoredValue::Kind::Identifier);
  property.value.text = std::move(identifier);
  return property;
}

inline StoredProperty boolean_setting(std::string name, bool value) {
  return identifier_setting(std::move(name), value ? "True" : "False");
}

inline StoredProperty integer_setting(std::string name, std::int64_t value) {
  StoredProperty property = setting_of_kind(std::move(name), StoredValue::Kind::Integer);
  property.value.integer = value;
  return property;
}

inline StoredProperty string_setting(std::string name, std::string value) {
  StoredProperty property = setting_of_kind(std::move(name), StoredValue::Kind::String);
  property.value.text = std::move(value);
  return property;
}

inline StoredProperty set_setting(std::string name, std::vector<std::string> members) {
  StoredProperty property = setting_of_kind(std::move(name), StoredValue::Kind::Set);
  property.value.set = std::move(members);
  return property;
}

inline StoredProperty binary_setting(std::string name, std::vector<std::byte> bytes) {
  StoredProperty property = setting_of_kind(std::move(name), StoredValue::Kind::Binary);
  property.value.binary = std::move(bytes);
  return property;
}

inline StoredProperty collection_setting(std::string name, std::vector<StoredItem> items) {
  StoredProperty property = setting_of_kind(std::move(name), StoredValue::Kind::Collection);
  property.value.items = std::move(items);
  return property;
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
  append_u16(bytes, 1);  // PCM
  append_u16(bytes, 1);  // one channel
  append_u32(bytes, rate);
  append_u32(bytes, rate);
  append_u16(bytes, 1);
  append_u16(bytes, 8);
  append_text(bytes, "data");
  append_u32(bytes, data_size);
  for (const std::uint8_t sample : samples) append_u8(bytes, sample);
  if (data_size % 2 != 0) append_u8(bytes, 0);
  append_u8(bytes, 0);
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

struct ItemSettings {
  std::string name;
  std::vector<std::uint8_t> samples;
  bool looped = false;
  int max_playing_count = 0;
};

inline StoredItem wave_item(const ItemSettings& settings) {
  return StoredItem{{boolean_setting("Looped", settings.looped),
                     integer_setting("MaxPlayingCount", settings.max_playing_count),
                     string_setting("Name", settings.name),
                     binary_setting("Wave.WAVE", wave_record(settings.samples))}};
}

// DXWaveList1's properties: DXSound = DXSound1 and the items in order.
inline std::vector<StoredProperty> wave_list_properties(std::initializer_list<ItemSettings> items) {
  std::vector<StoredItem> stored;
  for (const ItemSettings& item : items) stored.push_back(wave_item(item));
  return {identifier_setting("DXSound", "DXSound1"),
          collection_setting("Items", std::move(stored))};
}

// DXSound1's properties as stored: AutoInitialize = True, Options = [].
inline std::vector<StoredProperty> sound_properties(std::vector<std::string> options = {},
                                                    bool auto_initialize = true) {
  return {boolean_setting("AutoInitialize", auto_initialize),
          set_setting("Options", std::move(options))};
}

}  // namespace zarvel::testing_support
