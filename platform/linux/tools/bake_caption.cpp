// The build step that gives the page its caption line ready drawn: the caption rendered with
// the desktop's own text renderer (SDL_ttf on the font file given, the one fontconfig picks for
// the window's font), at the character height the canvas asks for, written as a C++ source
// that the browser's text renderer (platform/web/web_text.cpp) serves. The page then carries
// the ink, not a font and the libraries that draw one, and the ink is the desktop's exactly.
//
//   zarvel_bake_caption <font-file> <text-file> <output.cpp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/sdl/sdl_text.h"

namespace {

// The character heights baked: the scene asks for 4 points (5 pixels at the window's 96 an
// inch), which the renderer raises to the smallest legible height; the page's renderer leaves
// a line at any other height out, and says so.
constexpr int kSmallestBakedPixelHeight = zarvel::kSmallestLegiblePixelHeight;
constexpr int kLargestBakedPixelHeight = zarvel::kSmallestLegiblePixelHeight;

class GivenFontFinder final : public zarvel::FontFinder {
 public:
  explicit GivenFontFinder(std::string file) : file_(std::move(file)) {}
  std::string file_for(std::string_view) override { return file_; }

 private:
  std::string file_;
};

std::string read_file(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot open " + path);
  std::string contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw std::runtime_error("cannot read " + path);
  return contents;
}

// A C++ string literal of `text` (printable ASCII, the caption's own characters).
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c < ' ' || c > '~')
      throw std::runtime_error("the caption holds a character this tool cannot write");
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zarvel_bake_caption <font-file> <text-file> <output.cpp>\n";
    return 2;
  }
  try {
    std::string text = read_file(argv[2]);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    zarvel::SdlTextRenderer renderer(std::make_unique<GivenFontFinder>(argv[1]));
    std::string out;
    out +=
        "// The caption line as the desktop draws it, made at build time by zarvel_bake_caption\n";
    out += "// from the font the window's font names. Do not edit.\n";
    out += "#include \"platform/web/baked_caption.h\"\n\nnamespace zarvel {\nnamespace {\n\n";
    std::string table;
    for (int height = kSmallestBakedPixelHeight; height <= kLargestBakedPixelHeight; ++height) {
      const zarvel::TextMask& mask = renderer.render("", height, text);
      if (mask.width <= 0 || mask.height <= 0) {
        throw std::runtime_error(std::string("the font ") + argv[1] + " draws no caption at " +
                                 std::to_string(height) + " pixels");
      }
      const std::string name = "kInk" + std::to_string(height);
      out += "constexpr unsigned char " + name + "[] = {";
      for (std::size_t i = 0; i < mask.ink.size(); ++i) {
        out += i % 40 == 0 ? "\n    " : "";
        out += mask.ink[i] != 0 ? "1," : "0,";
      }
      out += "\n};\n";
      table += "    {" + std::to_string(height) + ", " + std::to_string(mask.width) + ", " +
               std::to_string(mask.height) + ", " + name + "},\n";
    }
    out += "\nconstexpr BakedTextMask kMasks[] = {\n" + table + "};\n\n}  // namespace\n\n";
    out += "std::string_view baked_caption_text() { return " + literal(text) + "; }\n\n";
    out += "std::span<const BakedTextMask> baked_caption_masks() { return kMasks; }\n\n";
    out += "}  // namespace zarvel\n";

    const std::string output = argv[3];
    const std::string partial = output + ".partial";
    {
      std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
      stream.write(out.data(), static_cast<std::streamsize>(out.size()));
      stream.close();
      if (!stream) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0)
      throw std::runtime_error("cannot write " + output);
  } catch (const std::exception& error) {
    std::cerr << "zarvel_bake_caption: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
