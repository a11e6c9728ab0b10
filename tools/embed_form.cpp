// The build step that makes the main window's definition part of the program: it reads the
// definition template, puts each named media file's stored record in place of its `{@file}`
// placeholder, checks that the result reads as a definition, and writes a C++ source file
// that holds the finished text as an array of bytes and defines form1_definition() over it.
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

// Binary data as a form file writes it: the brace, then lines of 64 hex digits indented two
// steps deeper than the property, the closing brace right after the last digit.
void append_binary(std::string& out, std::span<const std::byte> bytes,
                   std::string_view property_indentation) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += '{';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % (kHexDigitsPerLine / 2) == 0) {
      out += '\n';
      out += property_indentation;
      out += kHexIndentStep;
      out += kHexIndentStep;
    }
    const auto value = std::to_integer<unsigned>(bytes[i]);
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
  }
  out += '}';
}

std::string expand_template(std::string_view template_text, const fs::path& source_root) {
  const zarvel::FormTemplate form = zarvel::read_form_template(template_text);
  std::string definition;
  definition.reserve(template_text.size());
  std::size_t copied = 0;
  for (const zarvel::FormPlaceholder& placeholder : form.placeholders) {
    std::vector<std::byte> record;
    try {
      record = stored_record(media_path(source_root, placeholder.path));
    } catch (const std::exception& error) {
      throw EReadError("Line " + std::to_string(placeholder.line) + ": " + placeholder.path + ": " +
                       error.what());
    }
    definition.append(template_text, copied, placeholder.offset - copied);
    append_binary(definition, record, indentation_at(template_text, placeholder.offset));
    copied = placeholder.offset + placeholder.length;
  }
  definition.append(template_text, copied);
  return definition;
}

// The definition as C++: an array of its bytes, a fixed number to a line, so that the file
// has no string literal of a length compilers need not accept and reads the same whatever
// bytes the media hold. Never empty: the definition has been read before it is written.
std::string source_file(std::string_view definition, std::string_view template_name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(definition.size() * 6 + definition.size() / kBytesPerLine * 5 + 1024);
  out += "// The main window's definition as the program carries it, made at build time by\n";
  out += "// zarvel_embed_form from ";
  out += template_name;
  out += " and the media files it names. Do not edit: edit those.\n";
  out += "#include \"app/form1_definition.h\"\n\nnamespace zarvel {\nnamespace {\n\n";
  out += "// " + std::to_string(definition.size()) + " bytes of text, " +
         std::to_string(kBytesPerLine) + " to a line.\n";
  out += "constexpr unsigned char kForm1Definition[] = {";
  for (std::size_t i = 0; i < definition.size(); ++i) {
    out += i % kBytesPerLine == 0 ? "\n    " : " ";
    const auto code = static_cast<unsigned char>(definition[i]);
    out += "0x";
    out += kDigits[code >> 4];
    out += kDigits[code & 0xF];
    out += ',';
  }
  out += "\n};\n\n}  // namespace\n\n";
  out += "std::string_view form1_definition() {\n";
  out += "  return std::string_view(reinterpret_cast<const char*>(kForm1Definition),\n";
  out += "                          sizeof kForm1Definition);\n";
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
    const std::string definition = expand_template(template_text, argv[2]);
    // The program reads this text at every start; a fault must stop the build instead.
    try {
      zarvel::read_form_definition(definition);
    } catch (const std::exception& error) {
      throw EReadError(std::string("the definition with its media filled in does not read: ") +
                       error.what());
    }
    write_file(argv[3], source_file(definition, template_path.filename().string()));
  } catch (const std::exception& error) {
    std::cerr << "zarvel_embed_form: " << template_path.string() << ": " << error.what() << '\n';
    return 1;
  }
  return 0;
}
