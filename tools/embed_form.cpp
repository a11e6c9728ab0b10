// The build step that makes the main window's definition part of the program: it reads the
// definition template, puts each named media file's stored record in place of its `{@file}`
// placeholder, checks that the result reads as a definition, and writes a C++ source file
// that defines form1_definition() over the finished text. The source holds the text without
// the media's hex digits and each media record as bytes (half the size, and what compresses
// better where the program is downloaded, as a page is); form1_definition() writes the digits
// back in at its first call, so the text read is the text checked here.
//
//   zarvel_embed_form <template> <source-root> <output.cpp>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "definition/form_definition_reader.h"
#include "media/stored_records.h"

namespace {

namespace fs = std::filesystem;
using zarvel::EReadError;

constexpr std::size_t kHexDigitsPerLine = 64;
constexpr std::string_view kHexIndentStep = "  ";
// What the generated source writes back at run time (kDigitsWriter) is this form's lines.
static_assert(kHexDigitsPerLine / 2 == 32, "kDigitsWriter writes 32 bytes a line");
// The generated source's array: 16 bytes of "0xAB, " after the indent fit in 100 columns.
constexpr std::size_t kBytesPerLine = 16;

std::string read_file(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw EReadError("cannot open " + path.string());
  std::string contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw EReadError("cannot read " + path.string());
  return contents;
}

std::string lower_case(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The media file a placeholder names, which must lie inside the source root: the build tracks
// the media of the source tree, so a file from elsewhere would not rebuild the definition.
fs::path media_path(const fs::path& source_root, std::string_view written) {
  const fs::path relative(written);
  if (relative.is_absolute()) throw EReadError("media path must be relative to the source root");
  for (const fs::path& part : relative) {
    if (part == "..") throw EReadError("media path must not leave the source root");
  }
  return source_root / relative;
}

// The stored record of one media file, in the form its extension calls for.
std::vector<std::byte> stored_record(const fs::path& path) {
  const std::string contents = read_file(path);
  const auto bytes = std::as_bytes(std::span(contents.data(), contents.size()));
  const std::string extension = lower_case(path.extension().string());
  if (extension == ".bmp") return zarvel::picture_record_from_bmp_file(bytes);
  if (extension == ".ico") return zarvel::picture_record_from_ico_file(bytes);
  if (extension == ".wav") return zarvel::wave_record_from_wav_file(bytes);
  throw EReadError("no stored record for a file of type '" + extension +
                   "' (known: .bmp, .ico, .wav)");
}

// The white space that starts the line holding `offset`.
std::string_view indentation_at(std::string_view text, std::size_t offset) {
  const std::size_t line_start = text.rfind('\n', offset);
  const std::size_t begin = line_start == std::string_view::npos ? 0 : line_start + 1;
  std::size_t end = begin;
  while (end < offset && (text[end] == ' ' || text[end] == '\t')) ++end;
  return text.substr(begin, end - begin);
}

// The hex digits of binary data as a form file writes them, between the braces: lines of 64
// digits, each on a line of its own that starts with `line_start` (the property's indentation
// two steps deeper), the closing brace right after the last digit. The generated source does
// the same at run time (kDigitsWriter below).
void append_hex_lines(std::string& out, std::span<const std::byte> bytes,
                      std::string_view line_start) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % (kHexDigitsPerLine / 2) == 0) {
      out += '\n';
      out += line_start;
    }
    const auto value = std::to_integer<unsigned>(bytes[i]);
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
  }
}

// One media record of the definition: where its digits go in the text without them, what
// starts each of their lines, and its bytes.
struct MediaRecord {
  std::size_t offset = 0;  // just after the opening brace
  std::string line_start;
  std::vector<std::byte> bytes;
};

// The definition without the media's digits, its records apart.
struct ExpandedTemplate {
  std::string text;
  std::vector<MediaRecord> records;

  // The definition as the program reads it.
  std::string definition() const {
    std::string out;
    std::size_t copied = 0;
    for (const MediaRecord& record : records) {
      out.append(text, copied, record.offset - copied);
      append_hex_lines(out, record.bytes, record.line_start);
      copied = record.offset;
    }
    out.append(text, copied);
    return out;
  }
};

ExpandedTemplate expand_template(std::string_view template_text, const fs::path& source_root) {
  const zarvel::FormTemplate form = zarvel::read_form_template(template_text);
  ExpandedTemplate expanded;
  expanded.text.reserve(template_text.size());
  std::size_t copied = 0;
  for (const zarvel::FormPlaceholder& placeholder : form.placeholders) {
    MediaRecord record;
    try {
      record.bytes = stored_record(media_path(source_root, placeholder.path));
    } catch (const std::exception& error) {
      throw EReadError("Line " + std::to_string(placeholder.line) + ": " + placeholder.path + ": " +
                       error.what());
    }
    expanded.text.append(template_text, copied, placeholder.offset - copied);
    expanded.text += '{';
    record.offset = expanded.text.size();
    record.line_start = std::string(indentation_at(template_text, placeholder.offset));
    record.line_start += kHexIndentStep;
    record.line_start += kHexIndentStep;
    expanded.text += '}';
    expanded.records.push_back(std::move(record));
    copied = placeholder.offset + placeholder.length;
  }
  expanded.text.append(template_text, copied);
  return expanded;
}

// Bytes as the lines of a C++ array's initialiser, a fixed number to a line, so that the file
// has no string literal of a length compilers need not accept and reads the same whatever
// bytes the media hold.
void append_array_lines(std::string& out, std::span<const std::byte> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += i % kBytesPerLine == 0 ? "\n    " : " ";
    const auto code = std::to_integer<unsigned>(bytes[i]);
    out += "0x";
    out += kDigits[code >> 4];
    out += kDigits[code & 0xF];
    out += ',';
  }
}

// What the generated source runs at the first call: append_hex_lines, over its arrays.
constexpr std::string_view kDigitsWriter =
    R"(// The definition with every record's digits in place, as the form file writes them: lines
// of 64 digits, each starting with the record's line start.
std::string definition_text() {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::string_view text(reinterpret_cast<const char*>(kText), sizeof kText);
  std::size_t size = text.size();
  for (const MediaRecord& record : kRecords) {
    size += record.size * 2 + (record.size + 31) / 32 * (record.line_start.size() + 1);
  }
  // Written through a pointer into the string made at its full size: a character at a time
  // through the string's own appends costs milliseconds where the program is built for size.
  std::string out(size, '\0');
  char* at = out.data();
  std::size_t copied = 0;
  for (const MediaRecord& record : kRecords) {
    at = std::copy_n(text.data() + copied, record.offset - copied, at);
    for (std::size_t i = 0; i < record.size; ++i) {
      if (i % 32 == 0) {
        *at++ = '\n';
        at = std::copy_n(record.line_start.data(), record.line_start.size(), at);
      }
      *at++ = kDigits[record.bytes[i] >> 4];
      *at++ = kDigits[record.bytes[i] & 0xF];
    }
    copied = record.offset;
  }
  at = std::copy_n(text.data() + copied, text.size() - copied, at);
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

)";

// The definition as C++: the text without the media's digits and each record, as arrays of
// bytes, with the code that puts them together. Never empty: the definition has been read
// before it is written.
std::string source_file(const ExpandedTemplate& expanded, std::string_view template_name) {
  std::string out;
  out.reserve(expanded.text.size() * 6 + 4096);
  out += "// The main window's definition as the program carries it, made at build time by\n";
  out += "// zarvel_embed_form from ";
  out += template_name;
  out += " and the media files it names. Do not edit: edit those.\n";
  out += "#include \"app/form1_definition.h\"\n\n#include <algorithm>\n#include <cstddef>\n#include <string>\n\n";
  out += "namespace zarvel {\nnamespace {\n\n";
  out += "// " + std::to_string(expanded.text.size()) +
         " bytes of text without the media records' digits, " + std::to_string(kBytesPerLine) +
         " to a line.\n";
  out += "constexpr unsigned char kText[] = {";
  append_array_lines(out, std::as_bytes(std::span(expanded.text.data(), expanded.text.size())));
  out += "\n};\n\n";
  for (std::size_t i = 0; i < expanded.records.size(); ++i) {
    const std::vector<std::byte>& bytes = expanded.records[i].bytes;
    out += "constexpr unsigned char kRecord" + std::to_string(i) + "[] = {";
    // An array has at least one element: an empty record is given one it does not count.
    if (bytes.empty()) out += "0";
    append_array_lines(out, bytes);
    out += "\n};\n";
  }
  out +=
      "\n// Where each record's digits go in kText (just after its opening brace), what starts\n";
  out += "// each line of them, and its bytes.\n";
  out += "struct MediaRecord {\n  std::size_t offset;\n  std::string_view line_start;\n";
  out += "  const unsigned char* bytes;\n  std::size_t size;\n};\n\n";
  out += "constexpr MediaRecord kRecords[] = {\n";
  for (std::size_t i = 0; i < expanded.records.size(); ++i) {
    const MediaRecord& record = expanded.records[i];
    out += "    {" + std::to_string(record.offset) + ", \"" + record.line_start + "\", kRecord" +
           std::to_string(i) + ", " + std::to_string(record.bytes.size()) + "},\n";
  }
  out += "};\n\n";
  out += kDigitsWriter;
  out += "}  // namespace\n\n";
  out += "std::string_view form1_definition() {\n";
  out += "  static const std::string text = definition_text();\n";
  out += "  return text;\n";
  out += "}\n\n}  // namespace zarvel\n";
  return out;
}

// Written beside the target and renamed over it, so that a failed run never leaves half a
// file that a later build would take as up to date.
void write_file(const fs::path& path, std::string_view contents) {
  fs::path temporary = path;
  temporary += ".partial";
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream) throw EReadError("cannot create " + temporary.string());
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    stream.close();
    if (!stream) throw EReadError("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zarvel_embed_form <template> <source-root> <output.cpp>\n";
    return 2;
  }
  const fs::path template_path = argv[1];
  try {
    const std::string template_text = read_file(template_path);
    const ExpandedTemplate expanded = expand_template(template_text, argv[2]);
    // The program reads this text at every start; a fault must stop the build instead.
    try {
      zarvel::read_form_definition(expanded.definition());
    } catch (const std::exception& error) {
      throw EReadError(std::string("the definition with its media filled in does not read: ") +
                       error.what());
    }
    write_file(argv[3], source_file(expanded, template_path.filename().string()));
  } catch (const std::exception& error) {
    std::cerr << "zarvel_embed_form: " << template_path.string() << ": " << error.what() << '\n';
    return 1;
  }
  return 0;
}
