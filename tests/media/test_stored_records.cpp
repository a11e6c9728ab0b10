// The embedding step's conversions from media files to stored records: the records' exact
// layout and sizes (5,409 bytes for the title, 772 for each fist, the sounds' RIFF size 10 too
// large with one final zero byte), and the rejection of files that are not what they convert.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "base/errors.h"
#include "media/picture_record.h"
#include "media/stored_records.h"
#include "media/wave_record.h"
#include "media_test_support.h"
#include "tests/support/test_names.h"

namespace zarvel::testing {
namespace {

// Converts media files, and one wave file built in memory, into stored records and compares the
// bytes with their source. A picture record is a length byte and a class name, followed by the
// bitmap without its 14-byte file header or by the whole icon file. A wave record is put together
// from the format and the data, with its own RIFF size. The table of bad files then pairs an input
// with a converter and a part of the message it must raise.
TEST(StoredRecords, TitleRecordIsTheClassNameAndTheBitmapWithoutItsFileHeader) {
  const Bytes file = read_media("zarvel.bmp");
  const Bytes record = picture_record_from_bmp_file(file);
  // The file's 5418 bytes lose the 14-byte file header and gain 5 for the length byte and the
  // name.
  ASSERT_EQ(record.size(), 5409U);
  EXPECT_EQ(u8_at(record, 0), 4U);
  EXPECT_EQ(text_at(record, 1, 4), "TDIB");
  EXPECT_TRUE(std::equal(record.begin() + 5, record.end(), file.begin() + 14, file.end()));
}

TEST(StoredRecords, FistRecordIsTheClassNameAndTheWholeIconFile) {
  for (const char* name : {"pesnica1.ico", "pesnica2.ico", "pesnica3.ico", "pesnica4.ico"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_media(name);
    const Bytes record = picture_record_from_ico_file(file);
    // The icon file has 22 + 40 + 64 + 512 + 128 = 766 bytes, the last 128 being the mask; the
    // length byte and the name add 6.
    ASSERT_EQ(record.size(), 772U);
    EXPECT_EQ(u8_at(record, 0), 5U);
    EXPECT_EQ(text_at(record, 1, 5), "TIcon");
    EXPECT_TRUE(std::equal(record.begin() + 6, record.end(), file.begin(), file.end()));
  }
}

struct SoundCase {
  const char* name;
  std::uint32_t samples;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }
};

class SoundRecord : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundRecord, HasItsRiffSizeTenTooLargeAndOneFinalZeroByte) {
  const Bytes file = read_media(GetParam().name);
  const Bytes record = wave_record_from_wav_file(file);
  const std::uint32_t n = GetParam().samples;
  // Header, 16-byte fmt chunk, data chunk, final zero byte (the pad byte for odd data).
  ASSERT_EQ(record.size(), 12U + 24 + 8 + n + 1);
  EXPECT_EQ(text_at(record, 0, 4), "RIFF");
  // A plain RIFF size would be the record's size less 8. For 24984 data bytes the record has 25029
  // bytes, so the field holds 25021 + 10 = 25031.
  EXPECT_EQ(u32_at(record, 4), record.size() - 8 + 10);
  EXPECT_EQ(text_at(record, 8, 8), "WAVEfmt ");
  EXPECT_EQ(u32_at(record, 16), 16U);
  EXPECT_EQ(text_at(record, 36, 4), "data");
  EXPECT_EQ(u32_at(record, 40), n);
  EXPECT_EQ(u8_at(record, record.size() - 1), 0U);
  // Apart from the size field, the record is the file with the zero byte added, or for odd
  // data, where the file already ends with its pad byte, the file itself.
  Bytes expected = file;
  if (n % 2 == 0) append_u8(expected, 0);
  // The size field is taken from the record because it was checked above; the comparison then
  // covers the other bytes.
  write_u32_at(expected, 4, u32_at(record, 4));
  EXPECT_EQ(record, expected);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundRecord,
                         ::testing::Values(SoundCase{"roll2.wav", 24984},
                                           SoundCase{"snaretun.wav", 43638},
                                           SoundCase{"cimbroll.wav", 25307}),
                         testing_support::PrintedTestName());

TEST(StoredRecords, WaveRecordKeepsOnlyTheFormatAndTheDataOfAFile) {
  Bytes file = riff_wave_header();
  append_chunk(file, "LIST", bytes_of({1, 2, 3}));
  Bytes format = format_body({1, 2, 8000, 32000, 4, 16});
  // The record must state 16 for this chunk, which shows that the two extra bytes are dropped
  // rather than copied.
  append_u16(format, 0);  // an 18-byte fmt chunk
  append_chunk(file, "fmt ", format);
  append_chunk(file, "data", bytes_of({1, 2, 3, 4}));
  // Comes after the last chunk, since the converter rejects a RIFF size that disagrees with the
  // bytes that follow it.
  fix_riff_size(file);
  const Bytes record = wave_record_from_wav_file(file);
  ASSERT_EQ(record.size(), 44U + 4 + 1);
  EXPECT_EQ(u32_at(record, 4), record.size() - 8 + 10);
  EXPECT_EQ(u32_at(record, 16), 16U);
  // Reading the record back shows that the wave reader accepts the enlarged RIFF size.
  const Wave wave = read_wave_record(record);
  EXPECT_EQ(wave.format, (WaveFormat{1, 2, 8000, 32000, 4, 16}));
  EXPECT_EQ(wave.samples, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

struct BadFile {
  const char* name;
  // Media files are read when the test runs, not while the table is being set up.
  std::function<Bytes()> make;
  std::function<void(const Bytes&)> convert;
  const char* message;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }
};

// These three wrappers drop the converters' results and give them one signature for the table.
void bmp(const Bytes& file) { picture_record_from_bmp_file(file); }
void ico(const Bytes& file) { picture_record_from_ico_file(file); }
void wav(const Bytes& file) { wave_record_from_wav_file(file); }

Bytes title_file_with(std::size_t at, std::uint32_t value) {
  Bytes file = read_media("zarvel.bmp");
  write_u32_at(file, at, value);
  return file;
}

// Shifting 0x4D42 by 8 stores the bytes 00 42 4D 00, so BM stands one byte late. The pixels have
// to start at byte 118, right after the colours, because the record drops the file header that
// holds their position. A stored wave record is refused as input through its RIFF size, so a file
// cannot be converted twice unnoticed.
const BadFile kBadFiles[] = {
    {"BitmapEmpty", [] { return Bytes{}; }, bmp, "ends inside its file header"},
    {"BitmapWithoutMagic", [] { return title_file_with(0, 0x4D42 << 8); }, bmp,
     "does not start with \"BM\""},
    {"BitmapOfOnlyAFileHeader", [] { return prefix(read_media("zarvel.bmp"), 14); }, bmp,
     "ends inside its bitmap information header"},
    {"BitmapPixelsElsewhere", [] { return title_file_with(10, 200); }, bmp, "pixels at byte 200"},
    {"BitmapTwentyFourBits",
     [] {
       Bytes file = read_media("zarvel.bmp");
       // The bit count is at 14 within the information header, which itself starts at 14.
       write_u16_at(file, 14 + 14, 24);
       return file;
     },
     bmp, "only 1, 4 and 8"},
    {"BitmapGivenAnIcon", [] { return read_media("pesnica1.ico"); }, bmp,
     "does not start with \"BM\""},
    {"IconGivenABitmap", [] { return read_media("zarvel.bmp"); }, ico, "reserved field"},
    {"IconTruncated", [] { return prefix(read_media("pesnica1.ico"), 700); }, ico, "past its end"},
    {"WaveEmpty", [] { return Bytes{}; }, wav, "ends inside its RIFF header"},
    {"WaveGivenABitmap", [] { return read_media("zarvel.bmp"); }, wav,
     "does not start with \"RIFF\""},
    {"WaveGivenAStoredRecord", [] { return wave_record_from_wav_file(read_media("roll2.wav")); },
     wav, "has a RIFF size of 25031, but 25021 bytes follow it"},
    {"WaveTruncated", [] { return prefix(read_media("roll2.wav"), 1000); }, wav, "RIFF size"},
    {"WaveNotPcm",
     [] {
       Bytes file = read_media("roll2.wav");
       // The format tag follows 12 bytes of RIFF header and 8 of chunk header; PCM is 1.
       write_u16_at(file, 20, 2);
       return file;
     },
     wav, "format tag 2"},
};

class BadMediaFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadMediaFile, IsNotConverted) {
  const Bytes file = GetParam().make();
  try {
    // A converter that returns normally falls through to FAIL, and an exception other than
    // EReadError fails the test as well.
    GetParam().convert(file);
    FAIL() << "converted";
  } catch (const EReadError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadMediaFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace zarvel::testing
