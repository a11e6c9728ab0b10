// The main window's stored definition as read at start-up: objects with their properties,
// nested components and collections. Its reader lives beside it; each component takes its own
// settings from the properties it is given, so settings stay data, not code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

struct StoredProperty;

// One item of a collection property (`Items = < item ... end >`).
struct StoredItem {
  std::vector<StoredProperty> properties;
};

struct StoredValue {
  enum class Kind : std::uint8_t { Integer, String, Identifier, Set, Binary, Collection };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  std::string text;               // String: the characters; Identifier: the name
  std::vector<std::string> set;   // Set: the member identifiers, in stored order
  std::vector<std::byte> binary;  // Binary: the bytes
  std::vector<StoredItem> items;  // Collection: the items
};

struct StoredProperty {
  std::string name;  // dotted for nested properties: "Font.Name", "Keyboard.Assigns"
  StoredValue value;
};

// Lookups over one property list. The typed ones throw EReadError naming the property when
// it is there with a value of another kind, and give the fallback when it is missing.
const StoredValue* find_property(const std::vector<StoredProperty>& properties,
                                 std::string_view name);
std::int64_t integer_property(const std::vector<StoredProperty>& properties, std::string_view name,
                              std::int64_t fallback);
bool boolean_property(const std::vector<StoredProperty>& properties, std::string_view name,
                      bool fallback);
std::string string_property(const std::vector<StoredProperty>& properties, std::string_view name,
                            std::string_view fallback);
std::string identifier_property(const std::vector<StoredProperty>& properties,
                                std::string_view name, std::string_view fallback);
std::vector<std::string> set_property(const std::vector<StoredProperty>& properties,
                                      std::string_view name);
// Empty when missing.
const std::vector<std::byte>& binary_property(const std::vector<StoredProperty>& properties,
                                              std::string_view name);
const std::vector<StoredItem>& collection_property(const std::vector<StoredProperty>& properties,
                                                   std::string_view name);

struct StoredObject {
  std::string name;        // "Form1", "DXDraw1"
  std::string class_name;  // "TForm1", "TDXDraw"
  std::vector<StoredProperty> properties;
  std::vector<StoredObject> children;  // in stored order

  // The child of that name; throws EReadError when there is none.
  const StoredObject& child(std::string_view child_name) const;
};

}  // namespace zarvel
