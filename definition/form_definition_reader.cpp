// Reads the text form of a stored window definition into StoredObject values: a lexer that
// turns the text into tokens in one pass, and a parser that descends one call per nesting
// level, bounded by kMaximumFormNesting. Every byte is looked at a fixed number of times, so
// reading takes time in proportion to the text, and every fault ends in EReadError.
#include "definition/form_definition_reader.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "base/errors.h"
#include "base/joined.h"

namespace zarvel {
namespace {

// Whether a template's media placeholders are taken down or are an error.
enum class PlaceholderRule { Reject, Collect };

// Being noreturn, this lets read_object and read_value end in a call to it without returning a
// value.
[[noreturn]] void fail(int line, std::string_view what) {
  throw EReadError("Line " + std::to_string(line) + ": " + std::string(what));
}

// Plain ASCII ranges, independent of the locale. A byte of a UTF-8 sequence is neither letter nor
// digit, so outside strings, binary data and placeholders it ends in the lexer's "unexpected"
// error.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_character(char c) { return is_letter(c) || is_digit(c); }

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only `text` is folded, and only its ASCII letters: OBJECT matches "object", but a capital in
// `lower_case_word` would never match anything.
bool equals_ignoring_case(std::string_view text, std::string_view lower_case_word) {
  if (text.size() != lower_case_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_case_word[i]) return false;
  }
  return true;
}

// A character as a message shows it: printable ones quoted, others by their code, so that a
// message never carries control characters or broken UTF-8.
std::string describe_character(char c) {
  // Through unsigned char, a byte such as 0xE9 is reported as #233 even where char is signed, and
  // the range test below sees no negative values.
  const auto code = static_cast<unsigned char>(c);
  if (code >= 0x20 && code < 0x7F) return std::string("'") + c + "'";
  return "character #" + std::to_string(code);
}

// Names quoted in messages are cut short, so that a message stays one readable line.
std::string quote_name(std::string_view name) {
  constexpr std::size_t kLongestShown = 40;
  if (name.size() <= kLongestShown) return joined("'", name, "'");
  return joined("'", name.substr(0, kLongestShown), "...'");
}

// Appends one to four bytes by the size of the code point: 0xE9 becomes C3 A9, and 0x20AC becomes
// E2 82 AC. It checks nothing itself; read_string refuses surrogate halves and codes above
// 0x10FFFF before calling.
void append_utf8(std::string& text, std::uint32_t code_point) {
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The words object, end and item have no kind of their own. They arrive as Name tokens, and the
// parser decides by position whether one is a keyword, so an object may well be named Item.
enum class TokenKind { EndOfText, Name, Integer, String, Binary, Placeholder, Symbol };

// Only the fields that belong to `kind` mean anything. Lexer::next clears text and binary but
// leaves symbol and integer as an earlier token set them, so kind has to be tested first, as
// is_symbol does.
struct Token {
  TokenKind kind = TokenKind::EndOfText;
  int line = 1;
  // Offset and length give the token's span in bytes from the start of the text, braces and quotes
  // included. The parser passes them on for placeholders.
  std::size_t offset = 0;
  std::size_t length = 0;
  char symbol = 0;                // Symbol: one of = : [ ] , < > +
  std::int64_t integer = 0;       // Integer
  std::string text;               // Name: the (possibly dotted) name; String: the characters;
                                  // Placeholder: the path
  std::vector<std::byte> binary;  // Binary
};

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::EndOfText:
      return "the end of the text";
    case TokenKind::Name:
      return "name " + quote_name(token.text);
    case TokenKind::Integer:
      return "number " + std::to_string(token.integer);
    case TokenKind::String:
      return "a string";
    case TokenKind::Binary:
      return "binary data";
    case TokenKind::Placeholder:
      return "media placeholder " + quote_name(token.text);
    case TokenKind::Symbol:
      return describe_character(token.symbol);
  }
  return "a token";
}

// Keeps a view of the text, not a copy, so the text must outlive the lexer. The position only
// moves forward, and one character of lookahead decides which reader takes the token.
class Lexer {
 public:
  Lexer(std::string_view text, PlaceholderRule placeholder_rule)
      : text_(text), placeholder_rule_(placeholder_rule) {}

  // Reads the next token into `token`, reusing its buffers.
  void next(Token& token) {
    // Goes first, so that the line and offset noted next are those of the token's first character
    // and not of the space before it.
    skip_white_space();
    token.line = line_;
    token.offset = position_;
    // The parser may have moved these two buffers away; clearing brings them back to a known empty
    // state.
    token.text.clear();
    token.binary.clear();
    if (at_end()) {
      token.kind = TokenKind::EndOfText;
    } else {
      const char c = peek();
      if (is_letter(c)) {
        read_name(token);
      } else if (is_digit(c) || c == '-') {
        read_integer(token);
      } else if (c == '\'' || c == '#') {
        read_string(token);
      } else if (c == '{') {
        read_braces(token);
      } else if (c == '=' || c == ':' || c == '[' || c == ']' || c == ',' || c == '<' || c == '>' ||
                 c == '+') {
        token.kind = TokenKind::Symbol;
        token.symbol = c;
        ++position_;
      } else {
        fail(line_, "unexpected " + describe_character(c));
      }
    }
    token.length = position_ - token.offset;
  }

 private:
  bool at_end() const { return position_ >= text_.size(); }
  // Must not be called at the end of the text; callers test at_end first.
  char peek() const { return text_[position_]; }

  void skip_white_space() {
    while (!at_end()) {
      const char c = peek();
      if (c == '\n') {
        // Lines are counted here and in read_braces, since no other token can run past a line's
        // end: strings and placeholders fail there. A new token that may span lines has to count
        // them too.
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++position_;
    }
  }

  // A name, or several joined by dots without spaces ("Font.Name").
  void read_name(Token& token) {
    token.kind = TokenKind::Name;
    for (;;) {
      while (!at_end() && is_name_character(peek())) token.text += text_[position_++];
      if (at_end() || peek() != '.') return;
      token.text += text_[position_++];
      // Each part after a dot must begin with a letter, so both "Font." and "Font.9" fail here.
      if (at_end() || !is_letter(peek())) {
        fail(line_, "name " + quote_name(token.text) + " ends in a dot");
      }
    }
  }

  void read_integer(Token& token) {
    token.kind = TokenKind::Integer;
    const bool negative = peek() == '-';
    if (negative) {
      ++position_;
      if (at_end() || !is_digit(peek())) fail(line_, "'-' is not followed by a digit");
    }
    // The magnitude is gathered unsigned, so that the most negative value fits as well.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    while (!at_end() && is_digit(peek())) {
      const auto digit = static_cast<std::uint64_t>(text_[position_++] - '0');
      // The test magnitude * 10 + digit > limit, rearranged so that it cannot overflow. For
      // 9223372036854775808 the last step has magnitude 922337203685477580 and digit 8: without a
      // minus the bound is ...579 and the number fails, with one it is ...580 and the number
      // passes.
      if (magnitude > (limit - digit) / 10) {
        fail(line_, "number " + std::string(text_.substr(token.offset, position_ - token.offset)) +
                        "... is out of range");
      }
      magnitude = magnitude * 10 + digit;
    }
    // Without this, 12ab would come out as the number 12 followed by the name ab. Fractions such
    // as 1.5 are refused here as well.
    if (!at_end() && (is_name_character(peek()) || peek() == '.')) {
      fail(line_,
           "bad number: " + std::string(text_.substr(token.offset, position_ - token.offset)) +
               " is followed by " + describe_character(peek()));
    }
    // Negating in unsigned arithmetic wraps instead of overflowing: for -5 it gives 2^64 - 5,
    // which converts to -5, and the most negative value goes the same way.
    token.integer =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }

  // Quoted parts ('it''s') and character codes (#13) joined without spaces.
  void read_string(Token& token) {
    token.kind = TokenKind::String;
    // Goes on for as long as a quote or '#' follows directly: 'a'#13'b' is one token of three
    // characters, while 'a' 'b' with a space between is two tokens.
    while (!at_end()) {
      if (peek() == '\'') {
        ++position_;
        for (;;) {
          if (at_end() || peek() == '\n' || peek() == '\r') {
            fail(line_, "unterminated string");
          }
          // A quote ends the part unless a second one follows at once; the pair then stands for
          // one quote in the text.
          const char c = text_[position_++];
          if (c != '\'') {
            token.text += c;
          } else if (!at_end() && peek() == '\'') {
            token.text += '\'';
            ++position_;
          } else {
            break;
          }
        }
      } else if (peek() == '#') {
        ++position_;
        if (at_end() || !is_digit(peek())) fail(line_, "'#' is not followed by a character code");
        std::uint32_t code = 0;
        while (!at_end() && is_digit(peek())) {
          code = code * 10 + static_cast<std::uint32_t>(text_[position_++] - '0');
          // Tested after every digit, so the code cannot overflow however many digits follow: the
          // largest value reached is 1114111 * 10 + 9.
          if (code > 0x10FFFF) fail(line_, "character code out of range");
        }
        // Surrogate halves are no characters by themselves and have no valid UTF-8 form.
        if (code >= 0xD800 && code <= 0xDFFF) {
          fail(line_, "character code " + std::to_string(code) + " is half of a surrogate pair");
        }
        append_utf8(token.text, code);
      } else {
        return;
      }
    }
  }

  // Binary data ({ hex digits }) or, in a template, a media placeholder ({@file}).
  void read_braces(Token& token) {
    // Binary data may run over many lines; a missing brace or an odd digit count is reported where
    // the data began, not where the reading stopped.
    const int start_line = line_;
    ++position_;
    if (!at_end() && peek() == '@') {
      read_placeholder(token, start_line);
      return;
    }
    token.kind = TokenKind::Binary;
    // The first digit of a pair, or -1 when none is waiting. It outlives white space, so "4 D" and
    // "4D" both give the byte 0x4D, even with a line break between the digits.
    int high_half = -1;
    for (;;) {
      if (at_end()) fail(start_line, "binary data has no closing '}'");
      const char c = text_[position_++];
      if (c == '}') break;
      if (c == '\n') {
        ++line_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        // White space may stand anywhere between the digits.
      } else if (const int value = hex_digit_value(c); value >= 0) {
        if (high_half < 0) {
          high_half = value;
        } else {
          token.binary.push_back(static_cast<std::byte>(high_half << 4 | value));
          high_half = -1;
        }
      } else {
        fail(line_, "binary data holds " + describe_character(c) + ", not a hex digit");
      }
    }
    if (high_half >= 0) fail(start_line, "binary data has an odd number of hex digits");
  }

  // Starts on the '@'. The path runs up to the closing brace and can hold no white space; its
  // characters are taken as they stand, with no escapes.
  void read_placeholder(Token& token, int start_line) {
    ++position_;
    while (!at_end() && peek() != '}') {
      const char c = text_[position_++];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        fail(start_line, "media placeholder has no closing '}' on its line");
      }
      token.text += c;
    }
    if (at_end()) fail(start_line, "media placeholder has no closing '}' on its line");
    ++position_;
    if (token.text.empty()) fail(start_line, "media placeholder names no file");
    // Tested only once the placeholder has been read whole, so that the message can name its path.
    if (placeholder_rule_ == PlaceholderRule::Reject) {
      fail(start_line, "media placeholder " + quote_name(token.text) +
                           " where the definition needs the media's bytes");
    }
    token.kind = TokenKind::Placeholder;
  }

  std::string_view text_;
  PlaceholderRule placeholder_rule_;
  std::size_t position_ = 0;
  int line_ = 1;
};

// Recursive descent with one token of lookahead. Each read method starts with its construct's
// first token in token_ and leaves token_ on the first token after it. A parser serves for one
// read_all, which uses up the tokens and moves the placeholders out.
class Parser {
 public:
  Parser(std::string_view text, PlaceholderRule placeholder_rule) : lexer_(text, placeholder_rule) {
    // The first token is read here, so construction itself can throw EReadError.
    advance();
  }

  FormTemplate read_all() {
    FormTemplate result;
    if (!is_keyword("object")) fail(token_.line, "expected object but found " + describe(token_));
    result.root = read_object(1);
    // A definition holds exactly one root object; anything but white space after its end is an
    // error.
    if (token_.kind != TokenKind::EndOfText) {
      fail(token_.line, "unexpected " + describe(token_) + " after the end of object " +
                            quote_name(result.root.name));
    }
    // The placeholders stand in the order of the text, because tokens are taken strictly from
    // front to back.
    result.placeholders = std::move(placeholders_);
    return result;
  }

 private:
  void advance() { lexer_.next(token_); }

  bool is_keyword(std::string_view lower_case_word) const {
    return token_.kind == TokenKind::Name && equals_ignoring_case(token_.text, lower_case_word);
  }
  bool is_symbol(char symbol) const {
    return token_.kind == TokenKind::Symbol && token_.symbol == symbol;
  }

  // Keeps hostile or broken input from exhausting the stack, as each level is a nested call.
  // Objects and collections share one count: the root is level 1, a collection among its
  // properties level 2, and a collection inside that one's items level 3.
  void check_depth(int depth, int line) const {
    if (depth > kMaximumFormNesting) {
      fail(line, "objects and collections nest deeper than " + std::to_string(kMaximumFormNesting) +
                     " levels");
    }
  }

  // A plain name, without dots: an object's own name or its class.
  std::string take_plain_name(std::string_view what) {
    if (token_.kind != TokenKind::Name) {
      fail(token_.line, "expected " + std::string(what) + " but found " + describe(token_));
    }
    if (token_.text.find('.') != std::string::npos) {
      fail(token_.line, std::string(what) + " " + quote_name(token_.text) + " contains a dot");
    }
    // The name has to be taken before advance, which reads the next token into the same buffer.
    std::string name = std::move(token_.text);
    advance();
    return name;
  }

  // The current token is the keyword `object`.
  StoredObject read_object(int depth) {
    // Kept because token_ moves on: an object without an end is reported at the line where it
    // began, not at the end of the text.
    const int line = token_.line;
    check_depth(depth, line);
    advance();
    StoredObject object;
    object.name = take_plain_name("an object name");
    if (!is_symbol(':')) {
      fail(token_.line, "expected ':' after object " + quote_name(object.name) + " but found " +
                            describe(token_));
    }
    advance();
    object.class_name = take_plain_name("a class name");
    // As in every form file, an object's properties come before its children.
    while (token_.kind == TokenKind::Name && !is_keyword("object") && !is_keyword("end")) {
      read_property(object.properties, depth);
    }
    while (is_keyword("object")) object.children.push_back(read_object(depth + 1));
    if (is_keyword("end")) {
      advance();
      return object;
    }
    if (token_.kind == TokenKind::EndOfText) {
      fail(line, "object " + quote_name(object.name) + " has no end");
    }
    // A name here, after children, is most likely a property written too late, so the message
    // states the order that is required.
    if (!object.children.empty() && token_.kind == TokenKind::Name) {
      fail(token_.line, "expected object or end in object " + quote_name(object.name) +
                            " but found " + describe(token_) +
                            " (properties come before child objects)");
    }
    fail(token_.line, "expected a property, object or end in object " + quote_name(object.name) +
                          " but found " + describe(token_));
  }

  // The current token is the property's name.
  void read_property(std::vector<StoredProperty>& properties, int depth) {
    StoredProperty property;
    // Dots are allowed here, unlike in object and class names: Font.Name stays one property name
    // and is not split up.
    property.name = std::move(token_.text);
    advance();
    if (!is_symbol('=')) {
      fail(token_.line, "expected '=' after property " + quote_name(property.name) + " but found " +
                            describe(token_));
    }
    advance();
    read_value(property, depth);
    properties.push_back(std::move(property));
  }

  // Sets the value's kind and fills the field that goes with it. Cases that find no value break
  // out of the switch to the one error at the end.
  void read_value(StoredProperty& property, int depth) {
    StoredValue& value = property.value;
    switch (token_.kind) {
      case TokenKind::Integer:
        value.kind = StoredValue::Kind::Integer;
        value.integer = token_.integer;
        advance();
        return;
      case TokenKind::String:
        value.kind = StoredValue::Kind::String;
        value.text = std::move(token_.text);
        advance();
        // Long strings are written in parts joined by '+', as form files do.
        while (is_symbol('+')) {
          advance();
          if (token_.kind != TokenKind::String) {
            fail(token_.line, "expected a string after '+' but found " + describe(token_));
          }
          // Parts are joined with nothing between them: 'ab' + 'cd' gives abcd. The '+' may be
          // followed by a line break, which a quoted part may not contain.
          value.text += token_.text;
          advance();
        }
        return;
      case TokenKind::Name:
        // Reserved words name no value; here they mean that the value was left out.
        if (is_keyword("end") || is_keyword("object")) break;
        value.kind = StoredValue::Kind::Identifier;
        value.text = std::move(token_.text);
        advance();
        return;
      case TokenKind::Binary:
        value.kind = StoredValue::Kind::Binary;
        value.binary = std::move(token_.binary);
        advance();
        return;
      case TokenKind::Placeholder:
        // The value becomes Binary with no bytes in it; the path and the span go to placeholders_
        // instead. This is reached only under PlaceholderRule::Collect, since the lexer throws
        // otherwise.
        value.kind = StoredValue::Kind::Binary;
        placeholders_.push_back(
            FormPlaceholder{token_.offset, token_.length, token_.line, std::move(token_.text)});
        advance();
        return;
      case TokenKind::Symbol:
        if (is_symbol('[')) {
          value.kind = StoredValue::Kind::Set;
          read_set(value);
          return;
        }
        if (is_symbol('<')) {
          value.kind = StoredValue::Kind::Collection;
          // A collection counts one level deeper than the object or item that holds the property;
          // read_collection checks the limit.
          read_collection(value, depth + 1);
          return;
        }
        break;
      case TokenKind::EndOfText:
        break;
    }
    fail(token_.line, "expected a value for property " + quote_name(property.name) + " but found " +
                          describe(token_));
  }

  // The current token is '['.
  void read_set(StoredValue& value) {
    const int line = token_.line;
    advance();
    // Only here may ']' come without a member before it. After a comma a name is required, so [a,]
    // fails in take_plain_name.
    if (is_symbol(']')) {
      advance();
      return;
    }
    for (;;) {
      // Tested before take_plain_name, whose own message would name the last line instead of the
      // one where the set opened.
      if (token_.kind == TokenKind::EndOfText) fail(line, "set has no closing ']'");
      value.set.push_back(take_plain_name("a set member"));
      if (is_symbol(']')) {
        advance();
        return;
      }
      if (token_.kind == TokenKind::EndOfText) fail(line, "set has no closing ']'");
      if (!is_symbol(',')) {
        fail(token_.line, "expected ',' or ']' in a set but found " + describe(token_));
      }
      advance();
    }
  }

  // The current token is '<'.
  void read_collection(StoredValue& value, int depth) {
    const int line = token_.line;
    check_depth(depth, line);
    advance();
    for (;;) {
      if (is_symbol('>')) {
        advance();
        return;
      }
      if (token_.kind == TokenKind::EndOfText) fail(line, "collection has no closing '>'");
      if (!is_keyword("item")) {
        fail(token_.line, "expected item or '>' in a collection but found " + describe(token_));
      }
      const int item_line = token_.line;
      advance();
      // The reference stays good while the item is read: nested collections add to their own
      // property's value, never to this list.
      StoredItem& item = value.items.emplace_back();
      while (token_.kind == TokenKind::Name && !is_keyword("end")) {
        // The depth is passed on unchanged, as an item is no level of its own; read_value adds one
        // for a nested collection.
        read_property(item.properties, depth);
      }
      if (token_.kind == TokenKind::EndOfText) fail(item_line, "collection item has no end");
      if (!is_keyword("end")) {
        fail(token_.line,
             "expected a property or end in a collection item but found " + describe(token_));
      }
      advance();
    }
  }

  Lexer lexer_;
  Token token_;
  std::vector<FormPlaceholder> placeholders_;
};

}  // namespace

// Under Reject a placeholder throws, so the placeholder list dropped here is always empty.
StoredObject read_form_definition(std::string_view text) {
  return Parser(text, PlaceholderRule::Reject).read_all().root;
}

// Under Collect the result may hold Binary values that are still empty, each with an entry in
// placeholders giving its path and its span in `text`.
FormTemplate read_form_template(std::string_view text) {
  return Parser(text, PlaceholderRule::Collect).read_all();
}

}  // namespace zarvel
