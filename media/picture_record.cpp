// Decoding of stored pictures: the class name, then a device-independent bitmap or an icon.
#include "media/picture_record.h"

#include <string>

#include "base/errors.h"
#include "media/byte_reader.h"

namespace zarvel {
namespace {

// The bitmap information header's fields that decoding needs (the resolution fields and the
// count of important colours are read past but change nothing).
struct BitmapHeader {
  std::uint32_t header_size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bits_per_pixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t colors_used = 0;
};

constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;

enum class RowOrder : std::uint8_t { BottomUp, TopDown };

BitmapHeader read_bitmap_header(ByteReader& reader) {
  BitmapHeader header;
  header.header_size = reader.u32("its bitmap information header");
  if (header.header_size < kBitmapHeaderSize) {
    reader.fail("has a bitmap information header of " + std::to_string(header.header_size) +
                " bytes; at least 40 are needed");
  }
  header.width = reader.i32("its bitmap information header");
  header.height = reader.i32("its bitmap information header");
  header.planes = reader.u16("its bitmap information header");
  header.bits_per_pixel = reader.u16("its bitmap information header");
  header.compression = reader.u32("its bitmap information header");
  reader.skip(12, "its bitmap information header");  // image size and resolution
  header.colors_used = reader.u32("its bitmap information header");
  reader.skip(4, "its bitmap information header");  // important colours
  // Later header versions add fields after these; the colour table follows the whole header.
  reader.skip(header.header_size - kBitmapHeaderSize, "its bitmap information header");

  if (header.width <= 0) reader.fail("has a width of " + std::to_string(header.width));
  if (header.planes != 1) {
    reader.fail("has " + std::to_string(header.planes) + " planes; a bitmap has 1");
  }
  if (header.bits_per_pixel != 1 && header.bits_per_pixel != 4 && header.bits_per_pixel != 8) {
    reader.fail("has " + std::to_string(header.bits_per_pixel) +
                " bits per pixel; only 1, 4 and 8 are supported");
  }
  if (header.compression != kUncompressed) {
    reader.fail("is compressed (method " + std::to_string(header.compression) +
                "); only uncompressed bitmaps are supported");
  }
  const std::uint32_t most_colors = 1U << header.bits_per_pixel;
  if (header.colors_used > most_colors) {
    reader.fail("says it uses " + std::to_string(header.colors_used) + " colours, more than " +
                std::to_string(header.bits_per_pixel) + " bits per pixel can address");
  }
  return header;
}

// The stored colour table, padded with zero entries to the 2^bits that the pixels can address:
// a table shorter than that leaves the remaining indices black.
std::vector<ColorTableEntry> read_color_table(ByteReader& reader, const BitmapHeader& header) {
  const std::uint32_t addressable = 1U << header.bits_per_pixel;
  const std::uint32_t count = header.colors_used != 0 ? header.colors_used : addressable;
  const std::span<const std::byte> bytes =
      reader.take(std::uint64_t{count} * 4, "its colour table");
  std::vector<ColorTableEntry> colors(addressable);
  for (std::size_t i = 0; i < count; ++i) {
    colors[i] = {std::to_integer<std::uint8_t>(bytes[4 * i]),
                 std::to_integer<std::uint8_t>(bytes[4 * i + 1]),
                 std::to_integer<std::uint8_t>(bytes[4 * i + 2]),
                 std::to_integer<std::uint8_t>(bytes[4 * i + 3])};
  }
  return colors;
}

// Bytes per stored row: the row's bits rounded up to whole 32-bit words.
std::uint64_t row_stride(std::uint64_t width, std::uint64_t bits_per_pixel) {
  return (width * bits_per_pixel + 31) / 32 * 4;
}

// Reads `rows` rows of palette indices into `picture.indices`, top row first. The whole block
// is taken before anything is allocated, so a size field cannot ask for more memory than the
// record itself could fill.
void read_index_rows(ByteReader& reader, Picture& picture, std::uint64_t rows, RowOrder order) {
  const auto width = static_cast<std::uint64_t>(picture.width);
  const auto bits = static_cast<unsigned>(picture.bits_per_pixel);
  const std::uint64_t stride = row_stride(width, bits);
  const std::span<const std::byte> block = reader.take(stride * rows, "its pixel rows");
  picture.height = static_cast<int>(rows);
  picture.indices.assign(static_cast<std::size_t>(width * rows), 0);

  const unsigned mask = (1U << bits) - 1;
  for (std::uint64_t stored = 0; stored < rows; ++stored) {
    const std::uint64_t y = order == RowOrder::BottomUp ? rows - 1 - stored : stored;
    const std::byte* row = block.data() + stored * stride;
    std::uint8_t* out = picture.indices.data() + y * width;
    for (std::uint64_t x = 0; x < width; ++x) {
      const std::uint64_t bit = x * bits;
      const unsigned byte = std::to_integer<unsigned>(row[bit / 8]);
      out[x] = static_cast<std::uint8_t>((byte >> (8 - bits - bit % 8)) & mask);
    }
  }
}

Picture read_dib(std::span<const std::byte> data) {
  ByteReader reader(data, "The picture record's bitmap");
  const BitmapHeader header = read_bitmap_header(reader);
  if (header.height == 0) reader.fail("has a height of 0");

  Picture picture;
  picture.picture_class = PictureClass::Dib;
  picture.width = header.width;
  picture.bits_per_pixel = header.bits_per_pixel;
  picture.colors = read_color_table(reader, header);
  // A negative height marks rows stored top row first; the magnitude is taken in 64 bits so
  // that the most negative height cannot overflow.
  const std::int64_t height = header.height;
  read_index_rows(reader, picture, static_cast<std::uint64_t>(height < 0 ? -height : height),
                  height < 0 ? RowOrder::TopDown : RowOrder::BottomUp);
  return picture;
}

// The AND mask of an icon image, bottom row first, 1 bit per pixel: 1 means transparent.
void read_icon_mask(ByteReader& reader, Picture& picture) {
  const auto width = static_cast<std::uint64_t>(picture.width);
  const auto rows = static_cast<std::uint64_t>(picture.height);
  const std::uint64_t stride = row_stride(width, 1);
  const std::span<const std::byte> block = reader.take(stride * rows, "its transparency mask");
  std::vector<std::uint8_t> transparent(static_cast<std::size_t>(width * rows), 0);
  bool any_transparent = false;
  for (std::uint64_t stored = 0; stored < rows; ++stored) {
    const std::uint64_t y = rows - 1 - stored;
    const std::byte* row = block.data() + stored * stride;
    for (std::uint64_t x = 0; x < width; ++x) {
      const unsigned bit = (std::to_integer<unsigned>(row[x / 8]) >> (7 - x % 8)) & 1U;
      // Below width * rows, which fits std::size_t: the vector has that many elements.
      transparent[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(bit);
      any_transparent = any_transparent || bit != 0;
    }
  }
  if (any_transparent) picture.transparent = std::move(transparent);
}

Picture read_icon(std::span<const std::byte> data) {
  ByteReader file(data, "The picture record's icon");
  if (const std::uint16_t reserved = file.u16("its header"); reserved != 0) {
    file.fail("has " + std::to_string(reserved) + " in its header's reserved field; it must be 0");
  }
  if (const std::uint16_t type = file.u16("its header"); type != 1) {
    file.fail("is of type " + std::to_string(type) + ", not an icon (1)");
  }
  const std::uint16_t count = file.u16("its header");
  if (count == 0) file.fail("holds no image");
  ByteReader entry(file.take(std::uint64_t{count} * 16, "its image directory"),
                   "The picture record's icon directory entry");
  entry.skip(8, "its fields");  // width, height, colours, reserved, planes, bits
  const std::uint32_t image_size = entry.u32("its fields");
  const std::uint32_t image_offset = entry.u32("its fields");
  if (image_offset > data.size() || image_size > data.size() - image_offset) {
    file.fail("places its image at bytes " + std::to_string(image_offset) + " to " +
              std::to_string(std::uint64_t{image_offset} + image_size) + ", past its end (" +
              std::to_string(data.size()) + " bytes)");
  }
  const std::span<const std::byte> image = data.subspan(image_offset, image_size);
  constexpr std::string_view kPngSignature = "\x89PNG";
  if (image.size() >= 4 && bytes_equal_text(image.first(4), kPngSignature)) {
    file.fail("holds a PNG-compressed image; only bitmap images are supported");
  }

  ByteReader reader(image, "The picture record's icon image");
  const BitmapHeader header = read_bitmap_header(reader);
  // An icon image's height counts its colour rows and its mask rows together.
  if (header.height <= 0 || header.height % 2 != 0) {
    reader.fail("has a height of " + std::to_string(header.height) +
                "; it must be positive and even (colour rows and mask rows)");
  }
  Picture picture;
  picture.picture_class = PictureClass::Icon;
  picture.width = header.width;
  picture.bits_per_pixel = header.bits_per_pixel;
  picture.colors = read_color_table(reader, header);
  read_index_rows(reader, picture, static_cast<std::uint64_t>(header.height / 2),
                  RowOrder::BottomUp);
  read_icon_mask(reader, picture);
  return picture;
}

}  // namespace

Picture read_picture_record(std::span<const std::byte> record) {
  ByteReader reader(record, "The picture record");
  const std::uint8_t name_length = reader.u8("its class name's length");
  const std::span<const std::byte> name = reader.take(name_length, "its class name");
  if (bytes_equal_text(name, "TDIB")) return read_dib(reader.rest());
  if (bytes_equal_text(name, "TIcon")) return read_icon(reader.rest());
  throw EReadError("The picture record names the unknown picture class \"" + printable_text(name) +
                   "\"");
}

}  // namespace zarvel
