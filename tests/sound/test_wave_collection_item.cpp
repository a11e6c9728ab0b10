// The play rule of a sound through the scripted output: which copy plays, when copies are made
// and reused, the limit of MaxPlayingCount, looping, waiting, and what each copy sounds like.
#include "sound/wave_collection_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "media/stored_records.h"
#include "platform/fake/fake_audio_output.h"
#include "sound/dx_sound.h"
#include "sound/dx_wave_list.h"
#include "tests/support/stored_settings.h"

namespace zarvel {
namespace {

using testing_support::ItemSettings;
using testing_support::test_samples;

// An unsigned 8-bit sample rests at 128, so it is centred before scaling to 16 bits: 128 gives 0,
// 129 gives 256 and 138 gives 2560. Twelve copies of the loudest test sample sum to 30720, still
// below the 32767 limit.
double value_16(std::uint8_t sample) { return (sample - 128) * 256.0; }

// One copy as heard: the sound's samples from the output frame at which it started.
struct Heard {
  // Not owned: the sample vector must outlive the entry, so tests keep it in a named local and
  // pass its address.
  const std::vector<std::uint8_t>* samples;
  // Counted in output frames on the same clock as the `from` argument of expected_mix. A test that
  // restarts a copy can move this value, which also drops the rest of the copy's earlier run from
  // the expected sum.
  std::size_t started_at;
};

// What the output must hold from frame `from` on, for `frames` frames, at the sound's own rate
// in mono 16 bits: the sum of every copy, clamped once.
std::vector<double> expected_mix(const std::vector<Heard>& copies, std::size_t from,
                                 std::size_t frames) {
  std::vector<double> mix(frames, 0.0);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (const Heard& copy : copies) {
      const std::size_t at = from + frame;
      // The first test must come before the subtraction, because both values are unsigned and a
      // copy not yet started would wrap to a huge index. A copy of 1000 samples started at 100
      // contributes from frame 100 up to and including frame 1099.
      if (at < copy.started_at || at - copy.started_at >= copy.samples->size()) continue;
      mix[frame] += value_16((*copy.samples)[at - copy.started_at]);
    }
    // Clamping waits until all copies are added. Clamping inside the inner loop would give another
    // result when a loud partial sum is later pulled back by a sample of the opposite sign.
    mix[frame] = std::clamp(mix[frame], -32768.0, 32767.0);
  }
  return mix;
}

// Holds one output, one sound object and one list per test. The member order matters: sound_ is
// constructed on output_, so output_ has to be declared first and is destroyed after it.
class WaveItemTest : public ::testing::Test {
 protected:
  // Opened at the sounds' own rate in mono 16 bits, so every output sample is exact.
  void open(std::initializer_list<ItemSettings> items) {
    sound_.load(testing_support::sound_properties());
    list_.load(testing_support::wave_list_properties(items));
    // The list is linked once both sides have read their settings and before loaded() is called,
    // the same sequence that the tests building their own objects follow.
    list_.link(sound_);
    sound_.loaded();
  }
  TWaveCollectionItem& item(std::size_t index = 0) { return list_.Items(index); }
  bool playing(VoiceId copy) const { return sound_.mixer().voice_playing(copy); }
  std::size_t position(VoiceId copy) const { return sound_.mixer().voice_position(copy); }

  // The rate equals the default rate of wave_record, and with one channel each pulled value is one
  // frame. Frame numbers, sample indices and voice positions can therefore be compared directly.
  FakeAudioOutput output_{AudioFormat{22050, 1, SampleFormat::Signed16}};
  TDXSound sound_{output_};
  TDXWaveList list_;
};

TEST_F(WaveItemTest, ReadsItsStoredSettingsAndWave) {
  const std::vector<std::uint8_t> samples = test_samples(77);
  // The first item leaves Looped and MaxPlayingCount at their defaults and the second sets both,
  // so a reader that ignored either field would be noticed.
  open({{"roll2", samples}, {"snaretun", test_samples(10), true, 4}});
  EXPECT_EQ(list_.Count(), 2u);
  EXPECT_EQ(item(0).Name, "roll2");
  EXPECT_FALSE(item(0).Looped);
  EXPECT_EQ(item(0).MaxPlayingCount, 0);
  // The odd length of 77 makes the record carry a pad byte and then a final zero byte. Equality
  // shows that neither is taken for a sample.
  EXPECT_EQ(item(0).wave().samples, samples);
  EXPECT_EQ(item(0).wave().format.samples_per_second, 22050u);
  EXPECT_EQ(item(1).Name, "snaretun");
  EXPECT_TRUE(item(1).Looped);
  EXPECT_EQ(item(1).MaxPlayingCount, 4);
}

TEST_F(WaveItemTest, AMalformedWaveRecordFailsWhileTheDefinitionIsRead) {
  std::vector<StoredProperty> properties =
      testing_support::wave_list_properties({{"roll2", test_samples(10)}});
  // Follows the layout of the support helpers: property 1 of the list is Items, and property 3 of
  // an item is its wave, after Looped, MaxPlayingCount and Name. It is a reference, so the edit
  // below changes the record that is loaded.
  std::vector<std::byte>& record = properties[1].value.items[0].properties[3].value.binary;
  record[8] = std::byte{'X'};  // "WAVE" becomes "XAVE"
  EXPECT_THROW(list_.load(properties), EReadError);
}

TEST_F(WaveItemTest, AnIndexOutsideTheListIsAListError) {
  open({{"roll2", test_samples(10)},
        {"snaretun", test_samples(10)},
        {"cimbroll", test_samples(10)}});
  try {
    // With three items the valid indices are 0 to 2, so 3 is the first one past the end.
    list_.Items(3);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (3)");
    EXPECT_EQ(error.class_name(), "EListError");
  }
}

TEST_F(WaveItemTest, APressWhileTheSoundPlaysStartsASecondCopyFromTheFirstSample) {
  const std::vector<std::uint8_t> samples = test_samples(1000);
  open({{"roll2", samples}});
  item().Play(WaitMode::NoWait);
  output_.pull(100);
  item().Play(WaitMode::NoWait);

  ASSERT_EQ(item().copies().size(), 2u);
  EXPECT_TRUE(playing(item().copies()[0]));
  EXPECT_EQ(position(item().copies()[0]), 100u) << "the first copy is not cut off";
  EXPECT_EQ(position(item().copies()[1]), 0u);
  // The window covers frames 100 to 1099, which reaches exactly the last sample of the second
  // copy, while the first copy drops out at frame 1000.
  EXPECT_EQ(output_.pull_values(1000), expected_mix({{&samples, 0}, {&samples, 100}}, 100, 1000));
}

TEST_F(WaveItemTest, ManyQuickPressesEachAddAVoiceAndNoneIsCutShort) {
  const std::vector<std::uint8_t> samples = test_samples(2000);  // the longest sound, scaled down
  open({{"snaretun", samples}});
  std::vector<Heard> heard;
  std::size_t now = 0;
  // Presses fall at 0, 37 and so on up to 407, and the clock stands at 444 afterwards. That is far
  // short of 2000 samples, so no copy is free for reuse and each press has to add one.
  for (int press = 0; press < 12; ++press) {
    item().Play(WaitMode::NoWait);
    heard.push_back({&samples, now});
    EXPECT_EQ(item().copies().size(), heard.size());
    output_.pull(37);
    now += 37;
  }
  EXPECT_EQ(sound_.mixer().voice_count(), 12u);
  for (const VoiceId copy : item().copies()) EXPECT_TRUE(playing(copy));

  // Every copy sounds to its very last sample, each from its own press.
  const std::size_t total = heard.back().started_at + samples.size() + 10;
  // The total is 407 + 2000 + 10 = 2417 frames, of which 444 are already pulled. The ten frames
  // past the end check for silence and let the last copy be seen as finished.
  EXPECT_EQ(output_.pull_values(total - now), expected_mix(heard, now, total - now));
  for (const VoiceId copy : item().copies()) EXPECT_FALSE(playing(copy));
}

TEST_F(WaveItemTest, OnceAllCopiesEndedTheNextRequestReusesTheFirstAndMakesNone) {
  const std::vector<std::uint8_t> samples = test_samples(400);
  open({{"roll2", samples}});
  item().Play(WaitMode::NoWait);
  output_.pull(50);
  item().Play(WaitMode::NoWait);
  output_.pull(500);
  // Taken by value, so the later comparison is against the list as it was before the next Play.
  const std::vector<VoiceId> copies = item().copies();
  ASSERT_EQ(copies.size(), 2u);
  ASSERT_FALSE(playing(copies[0]));
  ASSERT_FALSE(playing(copies[1]));

  item().Play(WaitMode::NoWait);
  EXPECT_EQ(item().copies(), copies);
  EXPECT_EQ(sound_.mixer().voice_count(), 2u);
  EXPECT_TRUE(playing(copies[0]));
  EXPECT_FALSE(playing(copies[1]));
  // Frames are counted anew from the restart here: 400 samples of one copy, then 50 frames of
  // silence that would expose a second copy sounding.
  EXPECT_EQ(output_.pull_values(450), expected_mix({{&samples, 0}}, 0, 450));
}

TEST_F(WaveItemTest, TheFirstFinishedCopyInListOrderIsTakenWhileLaterOnesStillPlay) {
  const std::vector<std::uint8_t> samples = test_samples(400);
  open({{"roll2", samples}});
  item().Play(WaitMode::NoWait);
  output_.pull(300);
  item().Play(WaitMode::NoWait);
  output_.pull(150);  // the first copy has ended, the second is at 150
  const std::vector<VoiceId> copies = item().copies();

  item().Play(WaitMode::NoWait);
  // Reusing a finished copy leaves the list order alone, unlike the rotation that happens at the
  // playing limit.
  EXPECT_EQ(item().copies(), copies);
  EXPECT_EQ(position(copies[0]), 0u);
  // The restarted copy begins at 300 + 150 = 450. It overlaps the second copy until frame 700, and
  // then sounds alone to the end of the window at 750.
  EXPECT_EQ(output_.pull_values(300), expected_mix({{&samples, 300}, {&samples, 450}}, 450, 300));
}

TEST_F(WaveItemTest, AtMaxPlayingCountTheFirstCopyMovesToTheEndAndRestarts) {
  const std::vector<std::uint8_t> samples = test_samples(1000);
  for (const int limit : {1, 2, 3}) {
    // Each limit gets its own output, sound and list, so voice counts and the frame clock start
    // from zero.
    FakeAudioOutput output(AudioFormat{22050, 1, SampleFormat::Signed16});
    TDXSound sound(output);
    TDXWaveList list;
    sound.load(testing_support::sound_properties());
    list.load(testing_support::wave_list_properties({{"roll2", samples, false, limit}}));
    list.link(sound);
    sound.loaded();
    TWaveCollectionItem& limited = list.Items(0);

    std::vector<Heard> heard;
    for (int press = 0; press < limit; ++press) {
      limited.Play(WaitMode::NoWait);
      heard.push_back({&samples, static_cast<std::size_t>(press) * 100});
      // Even at limit 3 only 300 of the 1000 samples have passed when the extra press comes, so
      // all copies are still playing and the limit decides what happens.
      output.pull(100);
    }
    const std::vector<VoiceId> before = limited.copies();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(limit));

    limited.Play(WaitMode::NoWait);
    const std::size_t now = static_cast<std::size_t>(limit) * 100;
    // With limit 3 the list a, b, c becomes b, c, a. With limit 1 the range is empty and the list
    // stays as it was. The size assertion above guarantees a first element to skip.
    std::vector<VoiceId> rotated(before.begin() + 1, before.end());
    rotated.push_back(before.front());
    EXPECT_EQ(limited.copies(), rotated) << limit;
    EXPECT_EQ(sound.mixer().voice_count(), static_cast<std::size_t>(limit));
    EXPECT_EQ(sound.mixer().voice_position(before.front()), 0u);
    // The oldest copy is cut off and sounds again from its first sample.
    heard.front().started_at = now;
    EXPECT_EQ(output.pull_values(1200), expected_mix(heard, now, 1200)) << limit;
  }
}

TEST_F(WaveItemTest, ALoopedItemPlaysItsMasterEndlesslyAndRestartsItOnEveryPlay) {
  const std::vector<std::uint8_t> samples = test_samples(300);
  open({{"roll2", samples, true}});
  item().Play(WaitMode::NoWait);
  const std::vector<double> out = output_.pull_values(1000);
  // The 1000 frames cover three full passes of 300 and 100 frames of a fourth, so three seams are
  // checked for gaps or repeated samples.
  for (std::size_t frame = 0; frame < out.size(); ++frame) {
    ASSERT_EQ(out[frame], value_16(samples[frame % 300])) << frame;
  }
  // A looped item plays through its master's voice, which voices() reports and copies() does not.
  EXPECT_TRUE(item().copies().empty());
  const std::vector<VoiceId> voices = item().voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(playing(voices[0]));
  EXPECT_EQ(sound_.mixer().voice_sound(voices[0]), item().master().get());

  item().Play(WaitMode::NoWait);
  EXPECT_EQ(item().voices(), voices);
  // Without a restart the loop would continue at sample 1000 % 300 = 100.
  EXPECT_EQ(output_.pull_values(1), std::vector<double>{value_16(samples[0])});
  item().Play(WaitMode::Wait);  // nothing to wait for: it returns at once
  EXPECT_EQ(output_.waited().count(), 0);
}

TEST_F(WaveItemTest, EveryCopySharesTheMastersSamples) {
  open({{"roll2", test_samples(500)}});
  // No audio is pulled between the presses, so the earlier copies cannot have ended and three
  // separate ones are made.
  for (int press = 0; press < 3; ++press) item().Play(WaitMode::NoWait);
  ASSERT_EQ(item().copies().size(), 3u);
  for (const VoiceId copy : item().copies()) {
    // Compares addresses, so a duplicate holding equal samples would not pass.
    EXPECT_EQ(sound_.mixer().voice_sound(copy), item().master().get());
  }
  EXPECT_EQ(item().master().use_count(), 4) << "the item's master and one share per copy";
}

TEST_F(WaveItemTest, WaitingReturnsWhenTheCopyHasEndedCheckingEveryTenMilliseconds) {
  // 441 frames are 20 ms and a frame: the third check finds the copy ended.
  open({{"roll2", test_samples(441)}});
  item().Play(WaitMode::Wait);
  EXPECT_EQ(output_.waited(), std::chrono::milliseconds(30));
  ASSERT_EQ(item().copies().size(), 1u);
  EXPECT_FALSE(playing(item().copies()[0]));
}

TEST_F(WaveItemTest, CopiesOfDifferentSoundsSoundTogether) {
  const std::vector<std::uint8_t> roll = test_samples(600, 1);
  // A different seed gives a different series, so mixing up the two sounds would change the sum.
  const std::vector<std::uint8_t> snare = test_samples(500, 2);
  open({{"roll2", roll}, {"snaretun", snare}});
  item(0).Play(WaitMode::NoWait);
  output_.pull(60);
  item(1).Play(WaitMode::NoWait);
  EXPECT_EQ(output_.pull_values(700), expected_mix({{&roll, 0}, {&snare, 60}}, 60, 700));
}

TEST_F(WaveItemTest, TheThreeStoredSoundsLoadWithTheirLengths) {
  struct MediaCase {
    const char* file;
    // Length of the sample data, compared with the frame count below: in 8-bit mono one byte is
    // one frame.
    std::size_t bytes;
  };
  const std::vector<MediaCase> media{
      {"roll2.wav", 24984}, {"snaretun.wav", 43638}, {"cimbroll.wav", 25307}};
  std::vector<StoredItem> items;
  for (const MediaCase& medium : media) {
    std::ifstream in(std::string(ZARVEL_SOURCE_DIR) + "/media/" + medium.file, std::ios::binary);
    ASSERT_TRUE(in) << medium.file;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> text((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    std::vector<std::byte> file(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) file[i] = static_cast<std::byte>(text[i]);
    // Only the wave is stored, so the item keeps its defaults. The last check relies on Looped
    // being false, since a looped item would leave copies() empty.
    items.push_back(StoredItem{
        {testing_support::binary_setting("Wave.WAVE", wave_record_from_wav_file(file))}});
  }
  sound_.load(testing_support::sound_properties());
  list_.load({testing_support::identifier_setting("DXSound", "DXSound1"),
              testing_support::collection_setting("Items", std::move(items))});
  list_.link(sound_);
  sound_.loaded();
  for (std::size_t index = 0; index < media.size(); ++index) {
    // Stops the test before master() is dereferenced for a sound that did not become ready.
    ASSERT_TRUE(item(index).ready());
    EXPECT_EQ(item(index).master()->frames(), media[index].bytes) << media[index].file;
    item(index).Play(WaitMode::NoWait);
    EXPECT_TRUE(playing(item(index).copies().front()));
  }
}

}  // namespace
}  // namespace zarvel
