// The definition that the program carries: it reads, it is the template value for value, and
// each media record in it is the one made from the media file that the template names, so the
// embedding step changed nothing else and missed nothing. What the settings do is tested where
// they take effect; the media files' own facts in tests/media.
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
#include "definition/form_definition_reader.h"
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
  const auto [difference, unused] =
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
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
  EXPECT_EQ(form1_definition().find("{@"), std::string_view::npos) << "a placeholder was left";
  TemplateComparison comparison(std::move(from_template.placeholders));
  comparison.compare(from_template.root, form());
  EXPECT_EQ(comparison.placeholders_met(), placeholder_count);
}

}  // namespace
}  // namespace zarvel
