// The definition that the program carries: it reads, it holds the window's settings and its
// six components as stored, and each media record in it is the one made from the media file
// that the template names, so the embedding step changed nothing else and missed nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1_definition.h"
#include "shell/form_definition_reader.h"
#include "media/stored_records.h"

namespace zarvel {
namespace {

using Kind = StoredValue::Kind;

// The definition is read once for all the tests here: it is large, and it does not change.
class EmbeddedDefinition : public ::testing::Test {
 protected:
  static const StoredObject& form() {
    static const StoredObject object = read_form_definition(form1_definition());
    return object;
  }
};

std::uint32_t u32_at(const std::vector<std::byte>& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= std::to_integer<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  }
  return value;
}

std::uint16_t u16_at(const std::vector<std::byte>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes.at(offset)) |
                                    std::to_integer<unsigned>(bytes.at(offset + 1)) << 8);
}

std::string text_at(const std::vector<std::byte>& bytes, std::size_t offset, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += std::to_integer<char>(bytes.at(offset + i));
  return text;
}

// A setting as written in the definition, whatever its kind, for tables of expected values.
std::string written(const std::vector<StoredProperty>& properties, std::string_view name) {
  const StoredValue* value = find_property(properties, name);
  if (value == nullptr) return "<missing>";
  switch (value->kind) {
    case Kind::Integer: return std::to_string(value->integer);
    case Kind::String: return "'" + value->text + "'";
    case Kind::Identifier: return value->text;
    case Kind::Set: {
      std::string text = "[";
      for (const std::string& member : value->set) text += (text.size() > 1 ? ", " : "") + member;
      return text + "]";
    }
    case Kind::Binary: return "{" + std::to_string(value->binary.size()) + " bytes}";
    case Kind::Collection: return "<" + std::to_string(value->items.size()) + " items>";
  }
  return "?";
}

struct Setting {
  std::string_view name;
  std::string_view value;
};

void expect_settings(const std::vector<StoredProperty>& properties,
                     std::initializer_list<Setting> settings) {
  for (const Setting& setting : settings) {
    EXPECT_EQ(written(properties, setting.name), setting.value) << setting.name;
  }
}

TEST_F(EmbeddedDefinition, IsTheMainWindowWithItsOwnSettings) {
  EXPECT_EQ(form1_definition().find("{@"), std::string_view::npos);
  EXPECT_EQ(form().name, "Form1");
  EXPECT_EQ(form().class_name, "TForm1");
  expect_settings(form().properties, {{"Left", "243"},
                                      {"Top", "153"},
                                      {"Width", "284"},
                                      {"Height", "117"},
                                      {"Caption", "'ZARVEL!'"},
                                      {"Font.Charset", "DEFAULT_CHARSET"},
                                      {"Font.Color", "clWindowText"},
                                      {"Font.Height", "-11"},
                                      {"Font.Name", "'MS Sans Serif'"},
                                      {"Font.Style", "[]"},
                                      {"OnCreate", "FormCreate"},
                                      {"PixelsPerInch", "96"},
                                      {"TextHeight", "13"}});
}

TEST_F(EmbeddedDefinition, HoldsTheSixComponentsInStoredOrder) {
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"DXDraw1", "TDXDraw"},   {"DXImageList1", "TDXImageList"}, {"DXTimer1", "TDXTimer"},
      {"DXInput1", "TDXInput"}, {"DXSound1", "TDXSound"},         {"DXWaveList1", "TDXWaveList"},
  };
  ASSERT_EQ(form().children.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(form().children[i].name, expected[i].first);
    EXPECT_EQ(form().children[i].class_name, expected[i].second);
    EXPECT_TRUE(form().children[i].children.empty());
  }
}

TEST_F(EmbeddedDefinition, ComponentsCarryTheirSettings) {
  expect_settings(form().child("DXDraw1").properties,
                  {{"Left", "0"},
                   {"Top", "0"},
                   {"Width", "276"},
                   {"Height", "90"},
                   {"AutoInitialize", "True"},
                   {"AutoSize", "True"},
                   {"Color", "clBtnFace"},
                   {"Display.BitCount", "16"},
                   {"Display.FixedBitCount", "True"},
                   {"Display.FixedRatio", "True"},
                   {"Display.FixedSize", "True"},
                   {"Options",
                    "[doAllowReboot, doWaitVBlank, doCenter, do3D, doRetainedMode, doHardware, "
                    "doSelectDriver, doZBuffer]"},
                   {"SurfaceHeight", "90"},
                   {"SurfaceWidth", "276"},
                   {"Align", "alClient"}});
  expect_settings(form().child("DXImageList1").properties,
                  {{"DXDraw", "DXDraw1"}, {"Items", "<5 items>"}});
  expect_settings(form().child("DXTimer1").properties, {{"ActiveOnly", "True"},
                                                        {"Enabled", "True"},
                                                        {"Interval", "2"},
                                                        {"OnTimer", "DXTimer1Timer"}});
  expect_settings(form().child("DXInput1").properties,
                  {{"ActiveOnly", "True"},
                   {"Joystick.BindInputStates", "True"},
                   {"Joystick.Enabled", "True"},
                   {"Joystick.ForceFeedback", "False"},
                   {"Joystick.AutoCenter", "True"},
                   {"Joystick.DeadZoneX", "50"},
                   {"Joystick.ID", "0"},
                   {"Joystick.RangeZ", "1000"},
                   {"Keyboard.BindInputStates", "True"},
                   {"Keyboard.Enabled", "True"},
                   {"Keyboard.ForceFeedback", "False"},
                   {"Keyboard.Assigns", "{432 bytes}"},
                   {"Mouse.BindInputStates", "False"},
                   {"Mouse.Enabled", "False"},
                   {"UseDirectInput", "True"}});
  expect_settings(form().child("DXSound1").properties,
                  {{"AutoInitialize", "True"}, {"Options", "[]"}});
  expect_settings(form().child("DXWaveList1").properties,
                  {{"DXSound", "DXSound1"}, {"Items", "<3 items>"}});
}

TEST_F(EmbeddedDefinition, KeyTableHasTheBoundRowsAndNothingElse) {
  const auto& assigns = binary_property(form().child("DXInput1").properties, "Keyboard.Assigns");
  ASSERT_EQ(assigns.size(), 432u);
  std::uint32_t expected[36][3] = {};
  const std::uint32_t bound[][4] = {
      {0, 0x4B, 0x26, 0x68}, {1, 0x4A, 0x28, 0x62}, {2, 0x48, 0x25, 0x64}, {3, 0x4C, 0x27, 0x66},
      {4, 0x5A, 0x20, 0x00}, {5, 0x58, 0x0D, 0x00}, {12, 0x71, 0x00, 0x00},
  };
  for (const auto& row : bound) {
    for (int place = 0; place < 3; ++place) expected[row[0]][place] = row[place + 1];
  }
  for (std::size_t state = 0; state < 36; ++state) {
    for (std::size_t place = 0; place < 3; ++place) {
      EXPECT_EQ(u32_at(assigns, (state * 3 + place) * 4), expected[state][place])
          << "state " << state << ", place " << place;
    }
  }
}

TEST_F(EmbeddedDefinition, ImageItemsAreThePicturesInIndexOrder) {
  const struct {
    std::string_view name;
    std::string_view class_name;
    std::size_t record_size;
  } expected[] = {
      {"zarvel", "TDIB", 5409},     {"pesnica1", "TIcon", 772}, {"pesnica2", "TIcon", 772},
      {"pesnica3", "TIcon", 772},   {"pesnica4", "TIcon", 772},
  };
  const auto& items = collection_property(form().child("DXImageList1").properties, "Items");
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto& properties = items[i].properties;
    expect_settings(properties, {{"PatternHeight", "0"},
                                 {"PatternWidth", "0"},
                                 {"SystemMemory", "False"},
                                 {"Transparent", "True"},
                                 {"TransparentColor", "clBlack"}});
    EXPECT_EQ(string_property(properties, "Name", ""), expected[i].name);
    const auto& record = binary_property(properties, "Picture.Data");
    ASSERT_EQ(record.size(), expected[i].record_size);
    const std::size_t name_length = std::to_integer<std::size_t>(record[0]);
    ASSERT_EQ(name_length, expected[i].class_name.size());
    EXPECT_EQ(text_at(record, 1, name_length), expected[i].class_name);
    const std::size_t data = 1 + name_length;
    if (expected[i].class_name == "TDIB") {
      // The bitmap information header: its size, 198 x 53 pixels, 1 plane, 4 bits.
      EXPECT_EQ(u32_at(record, data), 40u);
      EXPECT_EQ(u32_at(record, data + 4), 198u);
      EXPECT_EQ(u32_at(record, data + 8), 53u);
      EXPECT_EQ(u16_at(record, data + 12), 1u);
      EXPECT_EQ(u16_at(record, data + 14), 4u);
    } else {
      // The icon file's header (reserved 0, type 1, one image) and its 32 x 32 entry.
      EXPECT_EQ(u16_at(record, data), 0u);
      EXPECT_EQ(u16_at(record, data + 2), 1u);
      EXPECT_EQ(u16_at(record, data + 4), 1u);
      EXPECT_EQ(std::to_integer<int>(record[data + 6]), 32);
      EXPECT_EQ(std::to_integer<int>(record[data + 7]), 32);
      EXPECT_EQ(u32_at(record, data + 14), 744u);
    }
  }
}

TEST_F(EmbeddedDefinition, SoundItemsAreTheDrumsInIndexOrder) {
  const struct {
    std::string_view name;
    std::uint32_t sample_bytes;
  } expected[] = {{"roll2", 24984}, {"snaretun", 43638}, {"cimbroll", 25307}};
  const auto& items = collection_property(form().child("DXWaveList1").properties, "Items");
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto& properties = items[i].properties;
    expect_settings(properties, {{"Looped", "False"}, {"MaxPlayingCount", "0"}});
    EXPECT_EQ(string_property(properties, "Name", ""), expected[i].name);
    const auto& record = binary_property(properties, "Wave.WAVE");
    // RIFF header, a 16-byte format chunk, the data chunk, one final zero byte.
    ASSERT_EQ(record.size(), 44u + expected[i].sample_bytes + 1);
    EXPECT_EQ(text_at(record, 0, 4), "RIFF");
    EXPECT_EQ(text_at(record, 8, 4), "WAVE");
    EXPECT_EQ(text_at(record, 12, 4), "fmt ");
    EXPECT_EQ(u32_at(record, 16), 16u);
    EXPECT_EQ(u16_at(record, 20), 1u);       // PCM
    EXPECT_EQ(u16_at(record, 22), 1u);       // one channel
    EXPECT_EQ(u32_at(record, 24), 22050u);   // samples per second
    EXPECT_EQ(u32_at(record, 28), 22050u);   // bytes per second
    EXPECT_EQ(u16_at(record, 32), 1u);       // block size
    EXPECT_EQ(u16_at(record, 34), 8u);       // bits per sample
    EXPECT_EQ(text_at(record, 36, 4), "data");
    EXPECT_EQ(u32_at(record, 40), expected[i].sample_bytes);
    EXPECT_EQ(std::to_integer<int>(record.back()), 0);
  }
}

std::vector<std::byte> file_bytes(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  EXPECT_TRUE(stream) << "cannot open " << path;
  const std::string contents((std::istreambuf_iterator<char>(stream)),
                             std::istreambuf_iterator<char>());
  const auto bytes = std::as_bytes(std::span(contents.data(), contents.size()));
  return {bytes.begin(), bytes.end()};
}

std::vector<std::byte> record_of_file(const std::string& path) {
  const std::vector<std::byte> file = file_bytes(path);
  const std::string_view extension = std::string_view(path).substr(path.rfind('.'));
  if (extension == ".bmp") return picture_record_from_bmp_file(file);
  if (extension == ".ico") return picture_record_from_ico_file(file);
  return wave_record_from_wav_file(file);
}

// Byte strings of media records are long; a mismatch is shown by its first differing place.
void expect_same_bytes(const std::vector<std::byte>& actual, const std::vector<std::byte>& expected,
                       std::string_view source) {
  EXPECT_EQ(actual.size(), expected.size()) << "bytes from " << source;
  const auto [difference, unused] = std::mismatch(actual.begin(), actual.end(),
                                                  expected.begin(), expected.end());
  EXPECT_TRUE(difference == actual.end())
      << "first difference from " << source << " at byte " << (difference - actual.begin());
}

// Walks the template and the embedded definition side by side. Every value must be equal,
// except that where the template has a placeholder the definition has the named file's record.
class TemplateComparison {
 public:
  explicit TemplateComparison(std::vector<FormPlaceholder> placeholders)
      : placeholders_(std::move(placeholders)) {}

  void compare(const StoredObject& from_template, const StoredObject& embedded) {
    SCOPED_TRACE(from_template.name);
    EXPECT_EQ(embedded.name, from_template.name);
    EXPECT_EQ(embedded.class_name, from_template.class_name);
    compare(from_template.properties, embedded.properties);
    ASSERT_EQ(embedded.children.size(), from_template.children.size());
    for (std::size_t i = 0; i < embedded.children.size(); ++i) {
      compare(from_template.children[i], embedded.children[i]);
    }
  }

  std::size_t placeholders_met() const { return next_placeholder_; }

 private:
  void compare(const std::vector<StoredProperty>& from_template,
               const std::vector<StoredProperty>& embedded) {
    ASSERT_EQ(embedded.size(), from_template.size());
    for (std::size_t i = 0; i < embedded.size(); ++i) {
      SCOPED_TRACE(from_template[i].name);
      EXPECT_EQ(embedded[i].name, from_template[i].name);
      compare(from_template[i].value, embedded[i].value);
    }
  }

  void compare(const StoredValue& from_template, const StoredValue& embedded) {
    ASSERT_EQ(embedded.kind, from_template.kind);
    EXPECT_EQ(embedded.integer, from_template.integer);
    EXPECT_EQ(embedded.text, from_template.text);
    EXPECT_EQ(embedded.set, from_template.set);
    if (from_template.kind == Kind::Binary && from_template.binary.empty() &&
        !embedded.binary.empty()) {
      ASSERT_LT(next_placeholder_, placeholders_.size());
      const std::string path =
          std::string(ZARVEL_SOURCE_DIR) + "/" + placeholders_[next_placeholder_++].path;
      expect_same_bytes(embedded.binary, record_of_file(path), path);
    } else {
      expect_same_bytes(embedded.binary, from_template.binary, "the template");
    }
    ASSERT_EQ(embedded.items.size(), from_template.items.size());
    for (std::size_t i = 0; i < embedded.items.size(); ++i) {
      compare(from_template.items[i].properties, embedded.items[i].properties);
    }
  }

  std::vector<FormPlaceholder> placeholders_;
  std::size_t next_placeholder_ = 0;
};

TEST_F(EmbeddedDefinition, IsTheTemplateWithEachMediaFileRecordInPlace) {
  const std::vector<std::byte> template_bytes =
      file_bytes(std::string(ZARVEL_SOURCE_DIR) + "/app/unit1.dfm");
  const std::string_view template_text(reinterpret_cast<const char*>(template_bytes.data()),
                                       template_bytes.size());
  FormTemplate from_template = read_form_template(template_text);
  const std::size_t placeholder_count = from_template.placeholders.size();
  EXPECT_EQ(placeholder_count, 8u);
  TemplateComparison comparison(std::move(from_template.placeholders));
  comparison.compare(from_template.root, form());
  EXPECT_EQ(comparison.placeholders_met(), placeholder_count);
}

}  // namespace
}  // namespace zarvel
