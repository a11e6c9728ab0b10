// The picture record reader: the stored media decoded through their records, bitmaps and
// icons of every supported depth and row order, and a table of malformed records, each
// rejected with EReadError and a message that says what is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

#include "base/errors.h"
#include "media/picture_record.h"
#include "media/stored_records.h"
#include "media_test_support.h"

namespace zarvel::testing {
namespace {

// Builds picture records from media files or generated layouts and checks what read_picture_record
// makes of them. For generated pictures, patterned fills a layout, dib_bytes or icon_bytes turns
// it into bytes, picture_record puts the class name in front, and expect_picture compares the
// decoded result with the same layout. Many malformed cases overwrite a field of a small valid
// bitmap or icon, so their offsets count from the start of those bytes, before the class name is
// added. The last test cuts valid records short at each length.
std::vector<ColorTableEntry> gradient_colors(std::size_t count) {
  std::vector<ColorTableEntry> colors(count);
  for (std::size_t i = 0; i < count; ++i) {
    colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                 static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i % 3)};
  }
  return colors;
}

// A picture whose every index is different from its neighbours', so that any mix-up of
// columns, rows or nibbles shows.
BitmapLayout patterned(std::int32_t width, std::int32_t height, std::uint16_t bits,
                       std::uint32_t colors_used = 0) {
  BitmapLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits_per_pixel = bits;
  layout.colors_used = colors_used;
  // Zero means the full table for the depth, so 4 bits give 16 entries, while 8 bits with
  // colors_used 3 give 3 and keep the indices below 3.
  const std::size_t color_count = colors_used != 0 ? colors_used : std::size_t{1} << bits;
  layout.colors = gradient_colors(color_count);
  // A negative height marks top-down storage and its magnitude is the row count; widening before
  // the negation keeps even the lowest 32-bit value in range.
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  // A step of 5 is no multiple of the palette sizes used here, so horizontal neighbours differ,
  // and i / width adds one more on each new row. With width 9 and 16 colours, pixel 8 gets 40 % 16
  // = 8 and pixel 9, the start of the second row, gets (45 + 1) % 16 = 14.
  for (std::int64_t i = 0; i < width * rows; ++i) {
    layout.indices.push_back(
        static_cast<std::uint8_t>((i * 5 + i / width) % static_cast<std::int64_t>(color_count)));
  }
  return layout;
}

// The reader reports a positive height for top-down input too, so the sign is dropped before
// comparing. The indices need no reordering, because both sides hold the top row first.
void expect_picture(const Picture& picture, const BitmapLayout& layout,
                    PictureClass picture_class) {
  EXPECT_EQ(picture.picture_class, picture_class);
  EXPECT_EQ(picture.width, layout.width);
  EXPECT_EQ(picture.height, layout.height < 0 ? -layout.height : layout.height);
  EXPECT_EQ(picture.bits_per_pixel, layout.bits_per_pixel);
  // The stored colours, then zero entries up to what the pixels can address.
  std::vector<ColorTableEntry> colors = layout.colors;
  colors.resize(std::size_t{1} << layout.bits_per_pixel);
  EXPECT_EQ(picture.colors, colors);
  EXPECT_EQ(picture.indices, layout.indices);
}

// ---------------------------------------------------------------------------------------------
// The stored media.

TEST(PictureRecordOfTheMedia, TitleDecodesToItsPixelsAndPalette) {
  const Bytes file = read_media("zarvel.bmp");
  const Picture picture = read_picture_record(picture_record_from_bmp_file(file));
  EXPECT_EQ(picture.picture_class, PictureClass::Dib);
  EXPECT_EQ(picture.width, 198);
  EXPECT_EQ(picture.height, 53);
  EXPECT_EQ(picture.bits_per_pixel, 4);
  ASSERT_EQ(picture.colors.size(), 16U);
  EXPECT_EQ(picture.colors[7], (ColorTableEntry{192, 192, 192, 0}));
  EXPECT_EQ(picture.colors[13], (ColorTableEntry{255, 0, 255, 0}));
  // The pixels start after 14 bytes of file header, 40 of information header and 16 colours of 4
  // bytes. A row of 198 four-bit pixels takes 99 bytes, padded to 100, so 53 rows make 5300.
  EXPECT_EQ(picture.indices,
            decode_4bit(std::span<const std::byte>(file.data() + 118, 5300), 198, 53));
  EXPECT_TRUE(picture.transparent.empty());
}

TEST(PictureRecordOfTheMedia, FistsDecodeAsOpaqueIconsOfOneColour) {
  const std::array<std::pair<const char*, std::uint8_t>, 4> fists = {
      {{"pesnica1.ico", 10}, {"pesnica2.ico", 15}, {"pesnica3.ico", 13}, {"pesnica4.ico", 6}}};
  for (const auto& [name, color] : fists) {
    SCOPED_TRACE(name);
    const Bytes file = read_media(name);
    const Picture picture = read_picture_record(picture_record_from_ico_file(file));
    EXPECT_EQ(picture.picture_class, PictureClass::Icon);
    EXPECT_EQ(picture.width, 32);
    EXPECT_EQ(picture.height, 32);
    EXPECT_EQ(picture.bits_per_pixel, 4);
    EXPECT_EQ(picture.colors.size(), 16U);
    EXPECT_TRUE(picture.transparent.empty()) << "the fists' masks are all zero";
    // The image starts at 22, after a 6-byte icon header and one 16-byte directory entry. Its own
    // header and colours take 40 + 64 = 104 bytes, and 32 rows of 16 bytes make the 512.
    EXPECT_EQ(picture.indices,
              decode_4bit(std::span<const std::byte>(file.data() + 22 + 104, 512), 32, 32));
    EXPECT_EQ(std::count(picture.indices.begin(), picture.indices.end(), color), 318);
    EXPECT_EQ(std::count(picture.indices.begin(), picture.indices.end(), 0), 1024 - 318);
    // index_at takes the column first, then the row. A shift by one column in either direction
    // would break one of these two checks.
    EXPECT_EQ(picture.index_at(12, 1), color);
    EXPECT_EQ(picture.index_at(11, 1), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Bitmaps and icons of every supported kind.

struct DibCase {
  const char* name;
  BitmapLayout layout;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const DibCase& c, std::ostream* out) { *out << c.name; }
};

class DibRecord : public ::testing::TestWithParam<DibCase> {};

TEST_P(DibRecord, DecodesIndicesTopRowFirstWithItsColourTable) {
  const BitmapLayout& layout = GetParam().layout;
  expect_picture(read_picture_record(picture_record("TDIB", dib_bytes(layout))), layout,
                 PictureClass::Dib);
}

// The header size also tells where the colour table begins, so with 124 a reader that assumed byte
// 40 would take header bytes for colours.
BitmapLayout with_header_size(BitmapLayout layout, std::uint32_t size) {
  layout.header_size = size;
  return layout;
}

// The odd widths exercise row padding: 37 one-bit pixels fill 5 bytes and are stored in 8, and 9
// four-bit pixels leave half of their fifth byte unused. The case names become parts of test
// names, so they must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DibRecord,
    ::testing::Values(DibCase{"OneBitOddWidth", patterned(37, 3, 1)},
                      DibCase{"FourBitOddWidth", patterned(9, 4, 4)},
                      DibCase{"EightBit", patterned(6, 5, 8)},
                      DibCase{"TopDown", patterned(7, -3, 4)},
                      DibCase{"TopDownEightBit", patterned(5, -4, 8)},
                      DibCase{"FewerColoursThanTheDepthAllows", patterned(5, 2, 8, 3)},
                      DibCase{"LaterHeaderVersion", with_header_size(patterned(4, 2, 4), 124)},
                      DibCase{"OnePixel", patterned(1, 1, 1)}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(DibRecordColours, AShortColourTableLeavesTheOtherIndicesBlack) {
  BitmapLayout layout = patterned(3, 2, 4, 2);
  // In a picture 3 pixels wide, position 4 is column 1 of row 1. The value 5 lies outside the 2
  // stored colours but within the 16 that four bits can address, so the index must be kept and its
  // colour be zero.
  layout.indices[4] = 5;
  const Picture picture = read_picture_record(picture_record("TDIB", dib_bytes(layout)));
  ASSERT_EQ(picture.colors.size(), 16U);
  EXPECT_EQ(picture.colors[1], layout.colors[1]);
  EXPECT_EQ(picture.colors[5], (ColorTableEntry{0, 0, 0, 0}));
  EXPECT_EQ(picture.index_at(1, 1), 5);
}

TEST(IconRecord, DecodesEachDepthWithItsMask) {
  for (const std::uint16_t bits : {std::uint16_t{1}, std::uint16_t{4}, std::uint16_t{8}}) {
    SCOPED_TRACE(bits);
    const BitmapLayout layout = patterned(11, 6, bits);
    std::vector<std::uint8_t> mask(11 * 6, 0);
    for (std::size_t i = 0; i < mask.size(); i += 4) mask[i] = 1;
    // A row of 11 pixels runs into a second mask byte, where this column lies. The loop sets
    // columns 0, 4 and 8 of this row, so it would leave this one clear.
    mask[10] = 1;  // the last column of the top row
    const Picture picture = read_picture_record(picture_record("TIcon", icon_bytes(layout, mask)));
    expect_picture(picture, layout, PictureClass::Icon);
    EXPECT_EQ(picture.transparent, mask);
  }
}

TEST(IconRecord, LeavesTransparencyEmptyWhenTheMaskIsAllZero) {
  const BitmapLayout layout = patterned(8, 8, 4);
  // An all-zero mask must come back as an empty vector, not as 64 zeros.
  const Picture picture = read_picture_record(picture_record("TIcon", icon_bytes(layout, {})));
  expect_picture(picture, layout, PictureClass::Icon);
  EXPECT_TRUE(picture.transparent.empty());
}

TEST(IconRecord, TakesTheFirstOfSeveralImages) {
  const BitmapLayout first = patterned(4, 4, 4);
  Bytes file = icon_bytes(first, {});
  // A second directory entry whose image would not decode (4 bytes at the file's start); the
  // first image moves 16 bytes on.
  write_u16_at(file, 4, 2);
  // Copied out first, because a vector must not insert a range of its own elements.
  const Bytes second_entry(file.begin() + 6, file.begin() + 22);
  file.insert(file.begin() + 22, second_entry.begin(), second_entry.end());
  // An entry holds its image size at offset 8 and its image position at 12. For the first entry,
  // at 6, the position is at 18 and grows from 22 to 38; the second, at 22, has its fields at 30
  // and 34.
  write_u32_at(file, 18, 38);
  write_u32_at(file, 30, 4);
  write_u32_at(file, 34, 0);
  expect_picture(read_picture_record(picture_record("TIcon", file)), first, PictureClass::Icon);
}

// ---------------------------------------------------------------------------------------------
// Malformed records.

struct Malformed {
  const char* name;
  // Called when the test runs, so the table itself holds no record bytes.
  std::function<Bytes()> make;
  const char* message;  // a part of the error message
  // Test failures name the case, not its bytes.
  friend void PrintTo(const Malformed& c, std::ostream* out) { *out << c.name; }
};

// 40 bytes of header, 64 of colours and two rows padded to 4 bytes, 112 in all.
Bytes small_dib() { return dib_bytes(patterned(3, 2, 4)); }
// 22 bytes up to the image, then 136 for the image: 40 of header, 64 of colours, 16 of pixel rows
// and 16 of mask rows.
Bytes small_icon() { return icon_bytes(patterned(4, 4, 4), {}); }

// A width other than 4 writes two bytes. The plane count at 12 needs this, since a 4-byte write
// there would also overwrite the bit count at 14.
Bytes dib_record_with(std::size_t at, std::uint32_t value, int width = 4) {
  Bytes dib = small_dib();
  if (width == 4)
    write_u32_at(dib, at, value);
  else
    write_u16_at(dib, at, value);
  return picture_record("TDIB", dib);
}

// Offsets below 22 reach the icon header and the directory entry, with the image size at 14 and
// its position at 18; from 22 on they reach the image's own header.
Bytes icon_record_with(std::size_t at, std::uint32_t value, int width = 4) {
  Bytes icon = small_icon();
  if (width == 4)
    write_u32_at(icon, at, value);
  else
    write_u16_at(icon, at, value);
  return picture_record("TIcon", icon);
}

// The message shows which check fired, so a case has to pass the checks before it. Extreme values
// test the arithmetic: an image offset of 0xFFFFFFF0 plus the size of 136 would wrap to 120 in 32
// bits and seem to fit, and the height 0x80000000 has no positive 32-bit counterpart. An icon
// image's height counts colour and mask rows together, 8 for a 4-pixel icon, so it must be
// positive and even.
const Malformed kMalformed[] = {
    {"Empty", [] { return Bytes{}; }, "ends inside its class name's length"},
    {"ClassNamePastTheEnd",
     [] {
       return bytes_of({10, 'T', 'D', 'I', 'B'});
     },
     "ends inside its class name"},
    {"UnknownClass", [] { return picture_record("TBitmap", small_dib()); },
     "unknown picture class \"TBitmap\""},
    {"EmptyClassName", [] { return picture_record("", small_dib()); },
     "unknown picture class \"\""},
    {"ClassNameCaseDiffers", [] { return picture_record("TDib", small_dib()); },
     "unknown picture class"},
    {"UnprintableClassName",
     [] {
       return bytes_of({2, 0x01, 0xFF});
     },
     "unknown picture class \"??\""},
    {"DibWithoutData", [] { return picture_record("TDIB", {}); },
     "ends inside its bitmap information header"},
    {"DibHeaderTooSmall", [] { return dib_record_with(0, 12); }, "at least 40 are needed"},
    {"DibHeaderSizeHuge", [] { return dib_record_with(0, 0xFFFFFFFF); },
     "ends inside its bitmap information header"},
    {"DibWidthZero", [] { return dib_record_with(4, 0); }, "width of 0"},
    {"DibWidthNegative", [] { return dib_record_with(4, static_cast<std::uint32_t>(-3)); },
     "width of -3"},
    {"DibHeightZero", [] { return dib_record_with(8, 0); }, "height of 0"},
    {"DibTwoPlanes", [] { return dib_record_with(12, 2, 2); }, "2 planes"},
    {"DibTwoBitsPerPixel", [] { return dib_record_with(14, 2, 2); }, "only 1, 4 and 8"},
    {"DibTwentyFourBitsPerPixel", [] { return dib_record_with(14, 24, 2); }, "only 1, 4 and 8"},
    {"DibRunLengthCompressed", [] { return dib_record_with(16, 2); }, "compressed (method 2)"},
    {"DibTooManyColours", [] { return dib_record_with(32, 17); }, "uses 17 colours"},
    {"DibColourTableTruncated", [] { return picture_record("TDIB", prefix(small_dib(), 40 + 30)); },
     "ends inside its colour table"},
    {"DibPixelsTruncated",
     [] {
       // A row of 3 four-bit pixels needs 2 bytes and is padded to 4, so the byte removed is
       // padding, and it is required all the same.
       Bytes d = small_dib();
       d.pop_back();
       return picture_record("TDIB", d);
     },
     "ends inside its pixel rows"},
    {"DibHugeWidth", [] { return dib_record_with(4, 0x7FFFFFFF); }, "ends inside its pixel rows"},
    {"DibHugeHeight", [] { return dib_record_with(8, 0x7FFFFFFF); }, "ends inside its pixel rows"},
    {"DibMostNegativeHeight", [] { return dib_record_with(8, 0x80000000); },
     "ends inside its pixel rows"},
    {"IconWithoutData", [] { return picture_record("TIcon", {}); }, "ends inside its header"},
    {"IconReservedNotZero", [] { return icon_record_with(0, 1, 2); }, "reserved field"},
    {"IconIsACursor", [] { return icon_record_with(2, 2, 2); }, "type 2, not an icon"},
    {"IconWithNoImage", [] { return icon_record_with(4, 0, 2); }, "holds no image"},
    {"IconDirectoryPastTheEnd", [] { return icon_record_with(4, 1000, 2); },
     "ends inside its image directory"},
    {"IconImageOffsetPastTheEnd", [] { return icon_record_with(18, 100000); }, "past its end"},
    {"IconImageSizePastTheEnd", [] { return icon_record_with(14, 100000); }, "past its end"},
    {"IconImageSizeHuge", [] { return icon_record_with(14, 0xFFFFFFFF); }, "past its end"},
    {"IconImageOffsetHuge", [] { return icon_record_with(18, 0xFFFFFFF0); }, "past its end"},
    {"IconPngImage",
     [] {
       Bytes icon = small_icon();
       const Bytes png = bytes_of({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
       // The signature lands where the information header's size would be, so it must be
       // recognised before those bytes are read as a size.
       std::copy(png.begin(), png.end(), icon.begin() + 22);
       return picture_record("TIcon", icon);
     },
     "PNG"},
    {"IconImageHeightOdd", [] { return icon_record_with(22 + 8, 7); }, "positive and even"},
    {"IconImageHeightNegative",
     [] { return icon_record_with(22 + 8, static_cast<std::uint32_t>(-8)); }, "positive and even"},
    {"IconThirtyTwoBitImage", [] { return icon_record_with(22 + 14, 32, 2); }, "only 1, 4 and 8"},
    {"IconMaskTruncated",
     [] {
       Bytes icon = small_icon();
       // Lowers the stated size and leaves the bytes in place, so the reader must stop at the
       // directory entry's size, not at the end of the record.
       write_u32_at(icon, 14, u32_at(icon, 14) - 1);
       return picture_record("TIcon", icon);
     },
     "ends inside its transparency mask"},
    {"IconColourRowsTruncated",
     [] {
       Bytes icon = small_icon();
       write_u32_at(icon, 14, 40 + 64 + 10);
       return picture_record("TIcon", icon);
     },
     "ends inside its pixel rows"},
};

class MalformedPictureRecord : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedPictureRecord, IsRejectedWithAClearMessage) {
  const Bytes record = GetParam().make();
  // Another exception type would escape this handler and fail the test. FAIL returns from the test
  // rather than throwing, so the handler does not see it.
  try {
    read_picture_record(record);
    FAIL() << "accepted";
  } catch (const EReadError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
    EXPECT_EQ(error.class_name(), "EReadError");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedPictureRecord, ::testing::ValuesIn(kMalformed),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Every proper prefix of a valid record is rejected: there is nothing optional at the end of a
// bitmap or an icon.
TEST(TruncatedPictureRecord, EveryPrefixIsRejected) {
  const std::array<Bytes, 4> records = {
      picture_record_from_bmp_file(read_media("zarvel.bmp")),
      picture_record_from_ico_file(read_media("pesnica1.ico")),
      picture_record("TDIB", dib_bytes(patterned(5, -3, 8))),
      picture_record("TIcon", icon_bytes(patterned(3, 2, 1), {1, 0, 0, 0, 0, 1})),
  };
  for (const Bytes& record : records) {
    // Without this check, a record that is unreadable even when whole would pass the loop below.
    ASSERT_NO_THROW(read_picture_record(record));
    for (std::size_t length = 0; length < record.size(); ++length) {
      EXPECT_THROW(read_picture_record(prefix(record, length)), EReadError) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace zarvel::testing
