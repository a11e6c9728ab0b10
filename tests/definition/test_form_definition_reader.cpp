// The definition reader on small texts: every kind of value, nesting, collections, string
// escapes, templates with media placeholders, and a table of malformed texts, each of which
// must raise EReadError naming the line where the fault lies.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "definition/form_definition_reader.h"

namespace zarvel {
namespace {

using Kind = StoredValue::Kind;

// The one property `X` of a one-object text, given the value as written.
StoredValue read_value(std::string_view written) {
  const StoredObject object =
      read_form_definition("object A: T\n  X = " + std::string(written) + "\nend\n");
  EXPECT_EQ(object.properties.size(), 1u);
  // EXPECT_EQ records a failure and carries on, so an empty list has to be caught here before
  // element 0 is used. The default value returned then fails the caller's own checks.
  if (object.properties.empty()) return {};
  EXPECT_EQ(object.properties[0].name, "X");
  return object.properties[0].value;
}

// std::byte has no implicit conversion from int, so the expected bytes are given as plain numbers
// and cast one by one. Values are expected within 0 to 255; a larger one would lose its upper
// bits.
std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> result;
  for (const int value : values) result.push_back(static_cast<std::byte>(value));
  return result;
}

// One object holds all the kinds side by side, so a value that reads too far or stops too early
// also spoils the property after it. The empty forms [], {} and <> are included because each must
// keep its own kind and not fall back to a default value.
TEST(FormDefinitionReader, ReadsEveryKindOfValue) {
  const StoredObject object = read_form_definition(
      "object Form1: TForm1\n"
      "  Left = 243\n"
      "  Font.Height = -11\n"
      "  Caption = 'ZARVEL!'\n"
      "  Color = clBtnFace\n"
      "  Link = Form2.Button1\n"
      "  Options = [doCenter, do3D]\n"
      "  Style = []\n"
      "  Data = {0A0b FF\n    00}\n"
      "  Nothing = {}\n"
      "  Items = <\n"
      "    item\n"
      "      Name = 'a'\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "  Empty = <>\n"
      "end\n");
  EXPECT_EQ(object.name, "Form1");
  EXPECT_EQ(object.class_name, "TForm1");
  const auto& p = object.properties;
  // Has to stop the test on a wrong count: the checks below index up to p[10].
  ASSERT_EQ(p.size(), 11u);
  const std::vector<std::string> names = {"Left",    "Font.Height", "Caption", "Color",
                                          "Link",    "Options",     "Style",   "Data",
                                          "Nothing", "Items",       "Empty"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(p[i].name, names[i]);

  EXPECT_EQ(p[0].value.kind, Kind::Integer);
  EXPECT_EQ(p[0].value.integer, 243);
  // The sign belongs to the number and the dot to the name: Font.Height is stored as one flat
  // property name, not as an object with a Height inside.
  EXPECT_EQ(p[1].value.integer, -11);
  EXPECT_EQ(p[2].value.kind, Kind::String);
  EXPECT_EQ(p[2].value.text, "ZARVEL!");
  EXPECT_EQ(p[3].value.kind, Kind::Identifier);
  EXPECT_EQ(p[3].value.text, "clBtnFace");
  EXPECT_EQ(p[4].value.kind, Kind::Identifier);
  EXPECT_EQ(p[4].value.text, "Form2.Button1");
  EXPECT_EQ(p[5].value.kind, Kind::Set);
  EXPECT_EQ(p[5].value.set, (std::vector<std::string>{"doCenter", "do3D"}));
  EXPECT_EQ(p[6].value.kind, Kind::Set);
  EXPECT_TRUE(p[6].value.set.empty());
  EXPECT_EQ(p[7].value.kind, Kind::Binary);
  // Hex digits pair up whatever their case and whatever blanks or line ends stand between the
  // pairs: 0A0b, FF and then 00 on the next line give four bytes.
  EXPECT_EQ(p[7].value.binary, bytes({0x0A, 0x0B, 0xFF, 0x00}));
  EXPECT_EQ(p[8].value.kind, Kind::Binary);
  EXPECT_TRUE(p[8].value.binary.empty());
  EXPECT_EQ(p[9].value.kind, Kind::Collection);
  ASSERT_EQ(p[9].value.items.size(), 2u);
  ASSERT_EQ(p[9].value.items[0].properties.size(), 1u);
  EXPECT_EQ(p[9].value.items[0].properties[0].name, "Name");
  EXPECT_EQ(p[9].value.items[0].properties[0].value.text, "a");
  // The second item has no properties but still counts as an item, so items keep their positions
  // in the collection.
  EXPECT_TRUE(p[9].value.items[1].properties.empty());
  EXPECT_EQ(p[10].value.kind, Kind::Collection);
  EXPECT_TRUE(p[10].value.items.empty());
}

// Children hang under the object that encloses them, so Button1 is found under Panel1 and not
// under the form. The text also ends right after the last end, without a line feed, which the
// reader has to accept.
TEST(FormDefinitionReader, ReadsNestedObjectsInStoredOrder) {
  const StoredObject form = read_form_definition(
      "object Form1: TForm1\n"
      "  Left = 1\n"
      "  object Panel1: TPanel\n"
      "    Top = 2\n"
      "    object Button1: TButton\n"
      "    end\n"
      "  end\n"
      "  object Timer1: TTimer\n"
      "    Interval = 3\n"
      "  end\n"
      "end");
  ASSERT_EQ(form.children.size(), 2u);
  EXPECT_EQ(form.children[0].name, "Panel1");
  EXPECT_EQ(form.children[0].class_name, "TPanel");
  // The last argument is the fallback for a property that is not there. The stored numbers here
  // are 1, 2 and 3, so a lost property would show up as 0.
  EXPECT_EQ(integer_property(form.children[0].properties, "Top", 0), 2);
  ASSERT_EQ(form.children[0].children.size(), 1u);
  EXPECT_EQ(form.children[0].children[0].name, "Button1");
  EXPECT_EQ(form.children[0].children[0].class_name, "TButton");
  EXPECT_TRUE(form.children[0].children[0].properties.empty());
  EXPECT_EQ(form.children[1].name, "Timer1");
  EXPECT_EQ(integer_property(form.child("Timer1").properties, "Interval", 0), 3);
  EXPECT_EQ(integer_property(form.properties, "Left", 0), 1);
}

// Weight comes after the inner collection on purpose: it is read into the outer item only if the
// inner '>' closes just the inner list and the reader then goes on with the item that holds it.
TEST(FormDefinitionReader, ReadsCollectionsInsideCollectionItems) {
  const StoredValue value = read_value(
      "<\n"
      "  item\n"
      "    Name = 'Root'\n"
      "    Effects = <\n"
      "      item\n"
      "        EffectType = etNone\n"
      "      end>\n"
      "    Weight = 7\n"
      "  end>");
  ASSERT_EQ(value.items.size(), 1u);
  const auto& outer = value.items[0].properties;
  ASSERT_EQ(outer.size(), 3u);
  EXPECT_EQ(string_property(outer, "Name", ""), "Root");
  const auto& inner = collection_property(outer, "Effects");
  // Stops before inner[0] is used if the inner collection was lost.
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(identifier_property(inner[0].properties, "EffectType", ""), "etNone");
  EXPECT_EQ(integer_property(outer, "Weight", 0), 7);
}

// The text mixes cases and also puts an item, its property and its end on one line, so it shows
// that line ends do not separate anything in the grammar.
TEST(FormDefinitionReader, KeywordsIgnoreCase) {
  const StoredObject form =
      read_form_definition("OBJECT A: T\n  X = <ITEM Y = 1 End>\n  Object B: U END\nend");
  EXPECT_EQ(form.children.size(), 1u);
  EXPECT_EQ(collection_property(form.properties, "X").size(), 1u);
}

// 2147483648 is one more than 32 bits can hold with a sign. The last row is the hard one: its
// digits alone, 9223372036854775808, exceed INT64_MAX by one, so the sign has to count before the
// range is judged.
TEST(FormDefinitionReader, ReadsIntegersOverTheWholeRange) {
  const struct {
    std::string_view written;
    std::int64_t expected;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"-0", 0},
      {"-11", -11},
      {"2147483648", 2147483648LL},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const StoredValue value = read_value(c.written);
    EXPECT_EQ(value.kind, Kind::Integer);
    EXPECT_EQ(value.integer, c.expected);
  }
}

// A string value is a run of quoted parts and # codes, joined directly or with '+', even across a
// line end. Codes are Unicode code points written as UTF-8, so #233 becomes the two bytes C3 A9,
// while bytes already inside quotes pass through unchanged. Signs of the grammar, and a
// placeholder's braces, mean nothing inside quotes.
TEST(FormDefinitionReader, DecodesStringEscapesAndJoinedParts) {
  const struct {
    std::string_view written;
    // A view with its own length, because the #0 row expects one zero byte and a plain literal
    // would end before it.
    std::string_view expected;
  } cases[] = {
      {"''", ""},
      {"'it''s'", "it's"},
      {"''''", "'"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#65#66", "AB"},
      {"#0", std::string_view("\0", 1)},
      {"'x' + 'y'", "xy"},
      {"'first ' +\n    'second'", "first second"},
      {"#233", "\xC3\xA9"},
      {"#8364", "\xE2\x82\xAC"},
      {"#128512", "\xF0\x9F\x98\x80"},
      {"'tab\there'", "tab\there"},
      {"'{@not/a/placeholder}'", "{@not/a/placeholder}"},
      {"'end > < [ ] = : object'", "end > < [ ] = : object"},
      {"'\xC3\xA9t\xC3\xA9'", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const StoredValue value = read_value(c.written);
    EXPECT_EQ(value.kind, Kind::String);
    EXPECT_EQ(value.text, c.expected);
  }
}

TEST(FormDefinitionReader, ReadsBinaryDataWrittenOverManyLines) {
  std::string text = "object A: T\n  X = {";
  std::vector<std::byte> expected;
  for (int i = 0; i < 1000; ++i) {
    if (i % 32 == 0) text += "\r\n      ";
    static constexpr char kDigits[] = "0123456789abcdef";
    // The high digit comes first. Only the low eight bits of i are written, so the data repeats
    // after 256 bytes and matches the masked value pushed below.
    text += kDigits[(i >> 4) & 0xF];
    text += kDigits[i & 0xF];
    expected.push_back(static_cast<std::byte>(i & 0xFF));
  }
  // The line count must come out right after the data: the fault below is on line 36.
  text += "}\n  Y = 1\n  Z 1\nend\n";
  try {
    read_form_definition(text);
    FAIL() << "the missing '=' was not reported";
  } catch (const EReadError& error) {
    EXPECT_STREQ(error.what(), "Line 36: expected '=' after property 'Z' but found number 1");
  }
  // Takes out the six characters of the faulty line, its line feed included, so the same long data
  // can be read to the end and compared.
  text.replace(text.find("  Z 1\n"), 6, "");
  const StoredObject object = read_form_definition(text);
  EXPECT_EQ(binary_property(object.properties, "X"), expected);
}

TEST(FormDefinitionReader, CarriageReturnAndLineFeedEndOneLine) {
  try {
    read_form_definition("object A: T\r\n  X = 1\r\n  Y = 'open\r\nend\r\n");
    FAIL() << "the open string was not reported";
  } catch (const EReadError& error) {
    EXPECT_STREQ(error.what(), "Line 3: unterminated string");
  }
  const StoredObject object = read_form_definition("object A: T\r\n  X = 'a'\r\nend\r\n");
  EXPECT_EQ(string_property(object.properties, "X", ""), "a");
}

std::string repeated(std::string_view part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

// Nesting `levels` objects deep, each inside the one before, one a line.
std::string nested_objects(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "object O: T\n";
  for (int i = 0; i < levels; ++i) text += "end\n";
  return text;
}

// One object holding `levels` - 1 collections, each inside an item of the one before.
std::string nested_collections(int levels) {
  // The object is the first level and collection i is level i + 1, opened on line i + 1. Items add
  // no level of their own: 32 levels are one object and 31 collections.
  std::string text = "object O: T\n";
  for (int i = 1; i < levels; ++i) text += (i == 1 ? "X = <\n" : "item X = <\n");
  // Closes from the inside out. The first collection belongs to the object directly, so only the
  // others need an end for the item around them.
  for (int i = levels - 1; i >= 1; --i) text += (i == 1 ? ">\n" : "> end\n");
  return text + "end\n";
}

TEST(FormDefinitionReader, NestsUpToTheLimitAndNoDeeper) {
  const StoredObject deepest = read_form_definition(nested_objects(kMaximumFormNesting));
  const StoredObject* object = &deepest;
  int depth = 1;
  // Follows the single child at each level and counts the objects, so the result shows that
  // nothing was cut off or flattened at the limit.
  while (!object->children.empty()) {
    object = &object->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, kMaximumFormNesting);
  EXPECT_NO_THROW(read_form_definition(nested_collections(kMaximumFormNesting)));

  const struct {
    std::string text;
    std::string_view expected;
  } too_deep[] = {
      {nested_objects(kMaximumFormNesting + 1),
       "Line 33: objects and collections nest deeper than 32 levels"},
      {nested_collections(kMaximumFormNesting + 1),
       "Line 33: objects and collections nest deeper than 32 levels"},
      // Far deeper than any stack would take, if the reader did not stop at the limit.
      {nested_objects(200000), "Line 33: objects and collections nest deeper than 32 levels"},
      {"object O: T\nX = <" + repeated("item X = <", 200000),
       "Line 2: objects and collections nest deeper than 32 levels"},
  };
  for (const auto& c : too_deep) {
    try {
      read_form_definition(c.text);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << "nesting beyond the limit was accepted";
    } catch (const EReadError& error) {
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
}

TEST(FormDefinitionReader, TemplateListsItsPlaceholdersInTextOrder) {
  const std::string text =
      "object A: T\n"
      "  Items = <\n"
      "    item\n"
      "      Picture.Data = {@media/zarvel.bmp}\n"
      "    end\n"
      "    item\n"
      "      Wave.WAVE = {@media/roll2.wav}\n"
      "    end>\n"
      "  Plain = {00}\n"
      "end\n";
  const FormTemplate form = read_form_template(text);
  ASSERT_EQ(form.placeholders.size(), 2u);
  const std::string_view first = "{@media/zarvel.bmp}";
  const std::string_view second = "{@media/roll2.wav}";
  EXPECT_EQ(form.placeholders[0].path, "media/zarvel.bmp");
  EXPECT_EQ(form.placeholders[0].line, 4);
  // Offset and length cover the braces and the '@' as well, so they mark the whole stretch of text
  // the placeholder occupies, while path holds only what stands between '@' and '}'.
  EXPECT_EQ(form.placeholders[0].offset, text.find(first));
  EXPECT_EQ(form.placeholders[0].length, first.size());
  EXPECT_EQ(form.placeholders[1].path, "media/roll2.wav");
  EXPECT_EQ(form.placeholders[1].line, 7);
  EXPECT_EQ(form.placeholders[1].offset, text.find(second));
  EXPECT_EQ(form.placeholders[1].length, second.size());

  const auto& items = collection_property(form.root.properties, "Items");
  ASSERT_EQ(items.size(), 2u);
  // Looked up by pointer so that a missing property and one with no bytes can be told apart: the
  // placeholder leaves a Binary value in the tree, still empty.
  const StoredValue* picture = find_property(items[0].properties, "Picture.Data");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->kind, Kind::Binary);
  EXPECT_TRUE(picture->binary.empty());
  EXPECT_EQ(binary_property(form.root.properties, "Plain"), bytes({0}));

  // The same text through the other entry point: what the template reader lists, the definition
  // reader refuses, naming the first placeholder it meets.
  try {
    read_form_definition(text);
    FAIL() << "a placeholder was accepted at run time";
  } catch (const EReadError& error) {
    EXPECT_STREQ(error.what(),
                 "Line 4: media placeholder 'media/zarvel.bmp' where the definition needs the "
                 "media's bytes");
  }
}

TEST(FormDefinitionReader, ReportsEveryMalformedTextWithItsLine) {
  const struct {
    // The row with a zero byte gives its length, 23, since a view made from the bare literal would
    // stop at that byte.
    std::string_view text;
    int line;
    // The message without its line prefix. For a number out of range it quotes the digits up to
    // the one that no longer fits: of 29 nines it shows 19, since 18 still fit in 64 bits.
    std::string_view fault;
  } cases[] = {
      {"", 1, "expected object but found the end of the text"},
      {"   \n\n  ", 3, "expected object but found the end of the text"},
      {"inherited A: T\nend", 1, "expected object but found name 'inherited'"},
      {"object A: T\n  X = 1\n", 1, "object 'A' has no end"},
      {"object A: T\n  object B: U\n  end\n", 1, "object 'A' has no end"},
      {"object A T\nend", 1, "expected ':' after object 'A' but found name 'T'"},
      {"object : T\nend", 1, "expected an object name but found ':'"},
      {"object A:\n", 2, "expected a class name but found the end of the text"},
      {"object A.B: T\nend", 1, "an object name 'A.B' contains a dot"},
      {"object A: T\nend\nend\n", 3, "unexpected name 'end' after the end of object 'A'"},
      {"object A: T\nend\nobject B: T\nend\n", 3,
       "unexpected name 'object' after the end of object 'A'"},
      {"object A: T\nend\n\x01", 3, "unexpected character #1"},
      {"object A: T\n  object B: U\n  end\n  X = 1\nend\n", 4,
       "expected object or end in object 'A' but found name 'X' (properties come before child "
       "objects)"},
      {"object A: T\n  5\nend", 2,
       "expected a property, object or end in object 'A' but found "
       "number 5"},
      {"object A: T\n  X 5\nend", 2, "expected '=' after property 'X' but found number 5"},
      {"object A: T\n  X =\nend", 3, "expected a value for property 'X' but found name 'end'"},
      {"object A: T\n  X =", 2, "expected a value for property 'X' but found the end of the text"},
      {"object A: T\n  X = =\nend", 2, "expected a value for property 'X' but found '='"},
      {"object A: T\n  X = >\nend", 2, "expected a value for property 'X' but found '>'"},
      {"object A: T\n  X = ( 'a' )\nend", 2, "unexpected '('"},
      {"object A: T\n  X = @\nend", 2, "unexpected '@'"},
      {"object A: T\n  X = \xC3\xA9\nend", 2, "unexpected character #195"},
      {std::string_view("object A: T\n  X = \0\nend", 23), 2, "unexpected character #0"},
      {"object A: T\n  Font. = 1\nend", 2, "name 'Font.' ends in a dot"},
      {"object A: T\n  Font.9 = 1\nend", 2, "name 'Font.' ends in a dot"},
      // Numbers.
      {"object A: T\n  X = 12abc\nend", 2, "bad number: 12 is followed by 'a'"},
      {"object A: T\n  X = 1.5\nend", 2, "bad number: 1 is followed by '.'"},
      {"object A: T\n  X = -\nend", 2, "'-' is not followed by a digit"},
      {"object A: T\n  X = - 1\nend", 2, "'-' is not followed by a digit"},
      {"object A: T\n  X = 9223372036854775808\nend", 2,
       "number 9223372036854775808... is out of range"},
      {"object A: T\n  X = -9223372036854775809\nend", 2,
       "number -9223372036854775809... is out of range"},
      {"object A: T\n  X = 99999999999999999999999999999\nend", 2,
       "number 9999999999999999999... is out of range"},
      // Strings.
      {"object A: T\n  X = 'abc\nend", 2, "unterminated string"},
      {"object A: T\n  X = 'abc", 2, "unterminated string"},
      {"object A: T\n  X = 'it''\nend", 2, "unterminated string"},
      {"object A: T\n  X = #\nend", 2, "'#' is not followed by a character code"},
      {"object A: T\n  X = 'a'#x\nend", 2, "'#' is not followed by a character code"},
      {"object A: T\n  X = #1114112\nend", 2, "character code out of range"},
      {"object A: T\n  X = #99999999999999999999\nend", 2, "character code out of range"},
      {"object A: T\n  X = #55296\nend", 2, "character code 55296 is half of a surrogate pair"},
      {"object A: T\n  X = 'a' +\n  5\nend", 3, "expected a string after '+' but found number 5"},
      {"object A: T\n  X = 'a' 'b'\nend", 2,
       "expected a property, object or end in object 'A' but found a string"},
      // Binary data and placeholders.
      {"object A: T\n  X = {00\n  11\n", 2, "binary data has no closing '}'"},
      {"object A: T\n  X = {\n    012\n  }\nend", 2, "binary data has an odd number of hex digits"},
      {"object A: T\n  X = {\n    00\n    0G}\nend", 4, "binary data holds 'G', not a hex digit"},
      {"object A: T\n  X = {00,11}\nend", 2, "binary data holds ',', not a hex digit"},
      {"object A: T\n  X = {@media/a.bmp}\nend", 2,
       "media placeholder 'media/a.bmp' where the definition needs the media's bytes"},
      {"object A: T\n  X = {@media/a.bmp\nend", 2,
       "media placeholder has no closing '}' on its line"},
      {"object A: T\n  X = {@media/a.bmp", 2, "media placeholder has no closing '}' on its line"},
      {"object A: T\n  X = {@}\nend", 2, "media placeholder names no file"},
      // Sets.
      {"object A: T\n  X = [a b]\nend", 2, "expected ',' or ']' in a set but found name 'b'"},
      {"object A: T\n  X = [a,\n", 2, "set has no closing ']'"},
      {"object A: T\n  X = [a\n", 2, "set has no closing ']'"},
      {"object A: T\n  X = [1]\nend", 2, "expected a set member but found number 1"},
      {"object A: T\n  X = [a, ]\nend", 2, "expected a set member but found ']'"},
      {"object A: T\n  X = [a.b]\nend", 2, "a set member 'a.b' contains a dot"},
      // Collections.
      {"object A: T\n  X = <\n    item\n    end\n", 2, "collection has no closing '>'"},
      {"object A: T\n  X = <\n    item\n      Y = 1\n", 3, "collection item has no end"},
      {"object A: T\n  X = < Y = 1 >\nend", 2,
       "expected item or '>' in a collection but found name 'Y'"},
      {"object A: T\n  X = <\n    item\n      5\n    end>\nend", 4,
       "expected a property or end in a collection item but found number 5"},
      {"object A: T\n  X = <\n    item\n      object B: U\n      end\n    end>\nend", 4,
       "expected '=' after property 'object' but found name 'B'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    try {
      read_form_definition(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& error) {
      // The whole message is compared, prefix included, so a right fault on a wrong line fails
      // too.
      EXPECT_EQ(std::string(error.what()),
                "Line " + std::to_string(c.line) + ": " + std::string(c.fault));
      EXPECT_EQ(error.class_name(), "EReadError");
    }
  }
}

TEST(FormDefinitionReader, ShortensLongNamesInMessages) {
  const std::string name(5000, 'N');
  try {
    read_form_definition("object A: T\n  " + name + " 1\nend");
    FAIL() << "the missing '=' was not reported";
  } catch (const EReadError& error) {
    // Forty characters of the name are kept and the rest becomes three dots, so a message stays
    // short however long the name in the text is.
    EXPECT_EQ(std::string(error.what()), "Line 2: expected '=' after property '" +
                                             std::string(40, 'N') + "...' but found number 1");
  }
}

}  // namespace
}  // namespace zarvel
