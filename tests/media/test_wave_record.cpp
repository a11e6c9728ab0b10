// The wave record reader: the stored sounds read back through their records, the chunk walk
// (unknown chunks skipped with their pad bytes, the stop at a zero identifier, the RIFF size
// never trusted), and a table of malformed records, each rejected with a clear message.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "base/errors.h"
#include "media/stored_records.h"
#include "media/wave_record.h"
#include "media_test_support.h"

namespace zarvel::testing {
namespace {

// Builds small wave records byte by byte, hands them to read_wave_record, and checks either the
// format and samples that come back or the text of the EReadError. The tables kAccepted and
// kMalformed feed one parameterised test each, and the stored sounds go through the same reader,
// whole and cut short. Cases that patch a built record rely on fixed offsets: with a 16-byte fmt
// chunk first, that chunk's size is at 16, the second chunk's size at 40 and its body at 44.
constexpr WaveFormat kStoredFormat{1, 1, 22050, 22050, 1, 8};

Bytes samples_of(std::initializer_list<unsigned> values) { return bytes_of(values); }

std::vector<std::uint8_t> as_samples(std::span<const std::byte> bytes) {
  std::vector<std::uint8_t> samples;
  for (const std::byte b : bytes) samples.push_back(std::to_integer<std::uint8_t>(b));
  return samples;
}

// "RIFF" ... "WAVE" followed by these chunks, with a true RIFF size.
Bytes riff(std::initializer_list<std::pair<std::string_view, Bytes>> chunks) {
  Bytes out = riff_wave_header();
  // An odd body gets a pad byte that its own size field does not count, so a fmt chunk and three
  // data bytes give 44 + 3 + 1 = 48 bytes. The RIFF size depends on all the chunks, so it is set
  // after this loop.
  for (const auto& [id, body] : chunks) append_chunk(out, id, body);
  fix_riff_size(out);
  return out;
}

TEST(WaveRecordOfTheMedia, ReadsBackTheFilesSamplesThroughTheirRecords) {
  for (const char* name : {"roll2.wav", "snaretun.wav", "cimbroll.wav"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_media(name);
    // Taken from the file directly, so the expected samples do not depend on the reader under
    // test. The offsets hold only when a 16-byte fmt chunk is followed at once by data: 12 + 8 +
    // 16 = 36 for the data identifier, 40 for its size, 44 for the samples.
    const std::uint32_t count = u32_at(file, 40);
    const std::vector<std::uint8_t> expected =
        as_samples(std::span<const std::byte>(file.data() + 44, count));
    const Wave from_record = read_wave_record(wave_record_from_wav_file(file));
    EXPECT_EQ(from_record.format, kStoredFormat);
    EXPECT_EQ(from_record.samples, expected);
    // The plain file reads the same.
    EXPECT_EQ(read_wave_record(file).samples, expected);
  }
}

struct Accepted {
  const char* name;
  // Called from the test body, so the bytes are built when the case runs, not when the table is
  // set up.
  std::function<Bytes()> make;
  WaveFormat format;
  std::vector<std::uint8_t> samples;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const Accepted& c, std::ostream* out) { *out << c.name; }
};

// Consistent in itself: two 16-bit channels make a 4-byte block, and 11025 * 4 = 44100 bytes a
// second. Only the format tag equals that of kStoredFormat, so mixing up the two cannot go
// unnoticed.
const FormatFields kStereo16{1, 2, 11025, 44100, 4, 16};

const Accepted kAccepted[] = {
    {"Plain",
     [] {
       return riff({{"fmt ", format_body({})}, {"data", samples_of({1, 2, 3})}});
     },
     kStoredFormat,
     {1, 2, 3}},
    {"UnknownChunkBeforeFormatIsSkipped",
     [] {
       return riff({{"LIST", samples_of({9, 9, 9, 9})},
                    {"fmt ", format_body({})},
                    {"data", samples_of({7})}});
     },
     kStoredFormat,
     {7}},
    {"OddUnknownChunkIsFollowedByItsPadByte",
     [] {
       // The junk body fills 44 to 46 and its pad byte 47, so the data chunk starts at 48. A
       // reader that stepped by the bare size would look for an identifier at 47 and miss it.
       return riff({{"fmt ", format_body({})},
                    {"junk", samples_of({1, 2, 3})},
                    {"data", samples_of({4, 5})}});
     },
     kStoredFormat,
     {4, 5}},
    {"LongerFormatChunkIsReadForItsFirstSixteenBytes",
     [] {
       Bytes format = format_body({});
       // The chunk now has 18 bytes, so data starts at 38; the walk has to advance by the stated
       // size, not by the 16 bytes it uses.
       append_u16(format, 0);  // an extra-size field
       return riff({{"fmt ", format}, {"data", samples_of({6})}});
     },
     kStoredFormat,
     {6}},
    {"OddFormatChunkIsFollowedByItsPadByte",
     [] {
       Bytes format = format_body({});
       // 17 bytes end at 37, where the pad byte lies, and data starts at 38.
       append_u8(format, 0x55);
       return riff({{"fmt ", format}, {"data", samples_of({6, 7})}});
     },
     kStoredFormat,
     {6, 7}},
    {"SixteenBitStereo",
     [] {
       return riff(
           {{"fmt ", format_body(kStereo16)}, {"data", samples_of({1, 2, 3, 4, 5, 6, 7, 8})}});
     },
     WaveFormat{1, 2, 11025, 44100, 4, 16},
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {"EmptyData",
     [] {
       // A data chunk of size 0 counts as present: the result is an empty sound, unlike a record
       // without the chunk, which is an error.
       return riff({{"fmt ", format_body({})}, {"data", {}}});
     },
     kStoredFormat,
     {}},
    {"RiffSizeIsIgnored",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}, {"data", samples_of({3})}});
       // Offset 4 holds the RIFF size. The largest value must not make the reader expect more
       // bytes than it was given.
       write_u32_at(r, 4, 0xFFFFFFFF);
       return r;
     },
     kStoredFormat,
     {3}},
    {"RiffSizeOfZeroIsIgnored",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}, {"data", samples_of({3})}});
       // Nor may a size of 0 make it stop before the first chunk.
       write_u32_at(r, 4, 0);
       return r;
     },
     kStoredFormat,
     {3}},
    {"OddDataWithoutItsPadByteAtTheVeryEnd",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}, {"data", samples_of({1, 2, 3})}});
       // Removes the pad byte, leaving 47 bytes: the three samples are complete, so the step over
       // the pad must not be treated as a read past the end.
       r.pop_back();
       return r;
     },
     kStoredFormat,
     {1, 2, 3}},
    {"WalkEndsAtTheFirstDataChunk",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}, {"data", samples_of({8, 9})}});
       append_text(r, "LIST");
       append_u32(r, 0xFFFFFF00);  // would run past the end, but is never looked at
       return r;
     },
     kStoredFormat,
     {8, 9}},
    {"FirstOfTwoFormatChunksCounts",
     [] {
       // If the second format won, the two data bytes would also be only half of one of its 4-byte
       // frames.
       return riff({{"fmt ", format_body({})},
                    {"fmt ", format_body(kStereo16)},
                    {"data", samples_of({1, 2})}});
     },
     kStoredFormat,
     {1, 2}},
};

class AcceptedWaveRecord : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedWaveRecord, ReadsItsFormatAndSamples) {
  const Wave wave = read_wave_record(GetParam().make());
  EXPECT_EQ(wave.format, GetParam().format);
  EXPECT_EQ(wave.samples, GetParam().samples);
}

// The case name becomes part of the test name, so it must be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedWaveRecord, ::testing::ValuesIn(kAccepted),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

struct Malformed {
  const char* name;
  std::function<Bytes()> make;
  // A part of the expected error text, not the whole; it ties the rejection to the intended
  // reason.
  const char* message;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const Malformed& c, std::ostream* out) { *out << c.name; }
};

// The format cases keep the other fields in agreement where they can, so that one fault decides
// the message. Four data bytes are present, so a missing or empty data chunk is never the cause.
Bytes with_format(FormatFields layout) {
  return riff({{"fmt ", format_body(layout)}, {"data", samples_of({1, 2, 3, 4})}});
}

const Malformed kMalformed[] = {
    {"Empty", [] { return Bytes{}; }, "ends inside its RIFF header"},
    {"NotRiff",
     [] {
       Bytes r = with_format({});
       r[3] = std::byte{'X'};
       return r;
     },
     "does not start with \"RIFF\""},
    {"NotWave",
     [] {
       Bytes r = with_format({});
       write_u32_at(r, 8, 0x20495641);  // "AVI "
       return r;
     },
     "form \"AVI \", not \"WAVE\""},
    {"HeaderOnly", [] { return riff_wave_header(); }, "has no fmt chunk"},
    {"FormatWithoutData",
     [] {
       return riff({{"fmt ", format_body({})}});
     },
     "has no data chunk"},
    {"DataBeforeFormat",
     [] {
       // Both chunks are present and well formed; only their order is wrong.
       return riff({{"data", samples_of({1})}, {"fmt ", format_body({})}});
     },
     "data chunk before any fmt chunk"},
    {"ShortFormatChunk",
     [] {
       // append_chunk writes the size of the shortened body, so the chunk is intact but two bytes
       // short of the 16 that the fields need.
       return riff({{"fmt ", prefix(format_body({}), 14)}, {"data", samples_of({1})}});
     },
     "fmt chunk of 14 bytes"},
    {"FloatSamples",
     [] {
       // Block size and byte rate fit 32-bit samples (22050 * 4 = 88200), which leaves the tag as
       // the reason.
       return with_format({3, 1, 22050, 88200, 4, 32});
     },
     "format tag 3"},
    {"ExtensibleFormat",
     [] {
       return with_format({0xFFFE, 1, 22050, 22050, 1, 8});
     },
     "format tag 65534"},
    {"TwentyFourBits",
     [] {
       return with_format({1, 1, 22050, 66150, 3, 24});
     },
     "24 bits per sample"},
    {"FourBits",
     [] {
       // Half a byte per frame rounds down to a block size of 0, while the byte rate is 22050 * 4
       // / 8 = 11025. The message must still name the sample width.
       return with_format({1, 1, 22050, 11025, 0, 4});
     },
     "4 bits per sample"},
    {"NoChannels",
     [] {
       // Zero channels make the block size and byte rate 0 as well; the channel count is what has
       // to be reported.
       return with_format({1, 0, 22050, 0, 0, 8});
     },
     "has no channels"},
    {"ZeroRate",
     [] {
       return with_format({1, 1, 0, 0, 1, 8});
     },
     "sample rate of 0"},
    {"WrongBlockSize",
     [] {
       // Two 8-bit channels need a block of 2 bytes. The byte rate of 44100 is already right for
       // that, so only the block size is off.
       return with_format({1, 2, 22050, 44100, 1, 8});
     },
     "block size of 1 bytes"},
    {"WrongByteRate",
     [] {
       // One byte per frame at 22050 frames a second gives 22050, half of what is stated.
       return with_format({1, 1, 22050, 44100, 1, 8});
     },
     "byte rate of 44100"},
    {"DataPastTheEnd",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}, {"data", samples_of({1, 2, 3, 4})}});
       // The record is 48 bytes long and the data body starts at 44, hence the 4 bytes left in the
       // message.
       write_u32_at(r, 40, 100);
       return r;
     },
     "\"data\" chunk of 100 bytes that runs past its end (4 bytes left)"},
    {"DataSizeHuge",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}, {"data", samples_of({1, 2})}});
       // Added to the offset in 32 bits, this size would wrap: 44 + 0xFFFFFFFF gives 43, which
       // looks as if it were inside the record.
       write_u32_at(r, 40, 0xFFFFFFFF);
       return r;
     },
     "runs past its end"},
    {"UnknownChunkPastTheEnd",
     [] {
       Bytes r = riff(
           {{"fmt ", format_body({})}, {"LIST", samples_of({1, 2})}, {"data", samples_of({1})}});
       // LIST is the second chunk here, so offset 40 is its size. Skipping a chunk needs the same
       // bounds check as reading one.
       write_u32_at(r, 40, 5000);
       return r;
     },
     "\"LIST\" chunk of 5000 bytes"},
    {"FormatChunkPastTheEnd",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}});
       // One more than the 16 bytes that remain after offset 20, the smallest possible overrun.
       write_u32_at(r, 16, 17);
       return r;
     },
     "\"fmt \" chunk of 17 bytes"},
    {"ZeroChunkIdentifierEndsTheWalk",
     [] {
       Bytes r = riff({{"fmt ", format_body({})}});
       // A zero identifier and a zero size. The complete data chunk appended after them must not
       // be found.
       append_u32(r, 0);
       append_u32(r, 0);
       append_chunk(r, "data", samples_of({1, 2}));
       return r;
     },
     "has no data chunk"},
    {"ZeroChunkIdentifierBeforeTheFormat",
     [] {
       Bytes r = riff_wave_header();
       append_u32(r, 0);
       // The non-zero size shows that the identifier alone ends the walk: this is not an unknown
       // chunk to be skipped.
       append_u32(r, 16);
       append_chunk(r, "fmt ", format_body({}));
       append_chunk(r, "data", samples_of({1}));
       return r;
     },
     "has no fmt chunk"},
    {"PartialSampleFrame",
     [] {
       // Six bytes are one 4-byte frame and half of another.
       return riff({{"fmt ", format_body(kStereo16)}, {"data", samples_of({1, 2, 3, 4, 5, 6})}});
     },
     "not a whole number of 4-byte sample frames"},
};

class MalformedWaveRecord : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedWaveRecord, IsRejectedWithAClearMessage) {
  // Built outside the try block, so that an error from building the record cannot pass for a
  // rejection.
  const Bytes record = GetParam().make();
  try {
    read_wave_record(record);
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const EReadError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedWaveRecord, ::testing::ValuesIn(kMalformed),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A record cut anywhere before the end of its data is rejected; the final zero byte is the only
// thing that may go missing.
TEST(TruncatedWaveRecord, IsRejectedUntilAllItsSamplesArePresent) {
  Bytes file = riff({{"fmt ", format_body({})}, {"data", samples_of({10, 20, 30, 40, 50})}});
  const Bytes record = wave_record_from_wav_file(file);
  // 44 header bytes and five samples; the pad byte makes the record one longer, 50 bytes in all.
  const std::size_t data_end = 44 + 5;
  ASSERT_EQ(record.size(), data_end + 1);
  for (std::size_t length = 0; length < data_end; ++length) {
    EXPECT_THROW(read_wave_record(prefix(record, length)), EReadError) << "length " << length;
  }
  EXPECT_EQ(read_wave_record(prefix(record, data_end)).samples,
            (std::vector<std::uint8_t>{10, 20, 30, 40, 50}));
}

TEST(TruncatedWaveRecord, TheStoredSoundsAreRejectedWhenCutShort) {
  for (const char* name : {"roll2.wav", "snaretun.wav", "cimbroll.wav"}) {
    SCOPED_TRACE(name);
    const Bytes record = wave_record_from_wav_file(read_media(name));
    const std::span<const std::byte> bytes(record);
    const std::size_t data_end = 44 + u32_at(record, 40);
    // Each length up to 64 is tried, which covers the headers, then every 997th (1061, 2058 and so
    // on) to keep long sounds quick.
    for (std::size_t length = 0; length < data_end; length += length < 64 ? 1 : 997) {
      EXPECT_THROW(read_wave_record(bytes.first(length)), EReadError) << "length " << length;
    }
    // The long steps can miss the exact boundary, so both sides of it are checked here.
    EXPECT_THROW(read_wave_record(bytes.first(data_end - 1)), EReadError);
    EXPECT_NO_THROW(read_wave_record(bytes.first(data_end)));
  }
}

}  // namespace
}  // namespace zarvel::testing
