// Typed lookups over stored properties.
#include "definition/stored_object.h"

#include "base/errors.h"

namespace zarvel {
namespace {

// Missing and mistyped are kept apart here: a missing property comes back as null for the caller
// to replace with its default, while a wrong kind throws. A caller holding a non-null result may
// therefore read the field of that kind without checking again. kind_name completes the message,
// as in "Width is not an integer".
const StoredValue* find_of_kind(const std::vector<StoredProperty>& properties,
                                std::string_view name, StoredValue::Kind kind,
                                std::string_view kind_name) {
  const StoredValue* value = find_property(properties, name);
  if (value != nullptr && value->kind != kind) {
    throw EReadError("Invalid property value: " + std::string(name) + " is not " +
                     std::string(kind_name));
  }
  return value;
}

}  // namespace

// The first match wins when a name occurs twice. Names are compared whole and by case, so "Font"
// does not find "Font.Name". The pointer refers into the caller's list and lasts only while that
// list is unchanged.
const StoredValue* find_property(const std::vector<StoredProperty>& properties,
                                 std::string_view name) {
  for (const StoredProperty& property : properties) {
    if (property.name == name) return &property.value;
  }
  return nullptr;
}

std::int64_t integer_property(const std::vector<StoredProperty>& properties, std::string_view name,
                              std::int64_t fallback) {
  const StoredValue* value =
      find_of_kind(properties, name, StoredValue::Kind::Integer, "an integer");
  // The test is on the pointer, not the number, so a stored 0 is returned as 0 and does not give
  // way to the fallback.
  return value ? value->integer : fallback;
}

bool boolean_property(const std::vector<StoredProperty>& properties, std::string_view name,
                      bool fallback) {
  const StoredValue* value =
      find_of_kind(properties, name, StoredValue::Kind::Identifier, "True or False");
  if (value == nullptr) return fallback;
  if (value->text == "True") return true;
  if (value->text == "False") return false;
  // Another identifier, even "true" in lower case, is an error and never turns into the fallback.
  throw EReadError("Invalid property value: " + std::string(name) + " is not True or False");
}

std::string string_property(const std::vector<StoredProperty>& properties, std::string_view name,
                            std::string_view fallback) {
  const StoredValue* value = find_of_kind(properties, name, StoredValue::Kind::String, "a string");
  return value ? value->text : std::string(fallback);
}

// Booleans share this kind, so a stored True is returned here as the text "True".
std::string identifier_property(const std::vector<StoredProperty>& properties,
                                std::string_view name, std::string_view fallback) {
  const StoredValue* value =
      find_of_kind(properties, name, StoredValue::Kind::Identifier, "an identifier");
  return value ? value->text : std::string(fallback);
}

std::vector<std::string> set_property(const std::vector<StoredProperty>& properties,
                                      std::string_view name) {
  const StoredValue* value = find_of_kind(properties, name, StoredValue::Kind::Set, "a set");
  // A missing set and a stored empty one look the same to the caller.
  return value ? value->set : std::vector<std::string>{};
}

const std::vector<std::byte>& binary_property(const std::vector<StoredProperty>& properties,
                                              std::string_view name) {
  // Static, because the function returns a reference that must outlive the call. When the property
  // exists, the reference points into the caller's list instead, without a copy.
  static const std::vector<std::byte> kEmpty;
  const StoredValue* value =
      find_of_kind(properties, name, StoredValue::Kind::Binary, "binary data");
  return value ? value->binary : kEmpty;
}

const std::vector<StoredItem>& collection_property(const std::vector<StoredProperty>& properties,
                                                   std::string_view name) {
  static const std::vector<StoredItem> kEmpty;
  const StoredValue* value =
      find_of_kind(properties, name, StoredValue::Kind::Collection, "a collection");
  return value ? value->items : kEmpty;
}

// Searches direct children only, not grandchildren, and returns the first match by reference into
// this object.
const StoredObject& StoredObject::child(std::string_view child_name) const {
  for (const StoredObject& object : children) {
    if (object.name == child_name) return object;
  }
  throw EReadError("Component " + std::string(child_name) + " not found in " + name);
}

}  // namespace zarvel
