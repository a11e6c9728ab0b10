// The sound device through the scripted output: how each way of opening ends, its settings,
// the link with the sound list in either order, muting by focus, and closing.
#include "sound/dx_sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/errors.h"
#include "platform/fake/fake_audio_output.h"
#include "sound/dx_wave_list.h"
#include "tests/support/stored_settings.h"

namespace zarvel {
namespace {

using testing_support::ItemSettings;
using testing_support::sound_properties;
using testing_support::test_samples;
using testing_support::wave_list_properties;

// Drives TDXSound over a FakeAudioOutput, alone or with a TDXWaveList linked to it. Stored
// properties go in through load(), link() joins the list to the device, and loaded() opens the
// output unless AutoInitialize is False. Results are read from both ends: the state of the device
// and its items, and the frames pulled from the output. kExactFormat has the rate and the single
// channel of the wave records, so one output frame is one stored sample and values can be compared
// exactly.
constexpr AudioFormat kExactFormat{22050, 1, SampleFormat::Signed16};

// Puts the silent middle 128 at 0 and spreads each step over 256 values: 129 gives 256, 138 gives
// 2560.
double value_16(std::uint8_t sample) { return (sample - 128) * 256.0; }

// message and class_name must be set together: the test checks only message for presence, then
// dereferences both.
struct OpenCase {
  OpenResult result;
  bool opened;
  std::optional<std::string> message;  // of the exception that escapes, if any
  std::optional<std::string> class_name;
};

TEST(DXSoundTest, EachWayOfOpeningEndsAsTheDeviceSays) {
  const std::vector<OpenCase> cases{
      {OpenResult::Opened, true, std::nullopt, std::nullopt},
      {OpenResult::NoOutput, false, std::nullopt, std::nullopt},
      {OpenResult::LibraryMissing, false, "DSound.dll not loaded", "Exception"},
      {OpenResult::PrimaryBufferFailed, false, "Primary Buffer cannot be made",
       "EDirectSoundError"},
  };
  for (const OpenCase& test : cases) {
    FakeAudioOutput output(kExactFormat);
    output.set_open_result(test.result);
    TDXSound sound(output);
    TDXWaveList list;
    sound.load(sound_properties());
    list.load(wave_list_properties({{"roll2", test_samples(100)}}));
    list.link(sound);
    // Holds a plain Exception whatever type was thrown, so class_name() has to answer from this
    // copy after the handler has ended.
    std::optional<Exception> escaped;
    try {
      sound.loaded();
    } catch (const Exception& error) {
      escaped = error;
    }
    const int result = static_cast<int>(test.result);
    EXPECT_EQ(output.open_calls(), 1) << result;
    // NoOutput and the two failures leave the same closed state; they differ only in that the
    // failures also throw.
    EXPECT_EQ(sound.Initialized(), test.opened) << result;
    EXPECT_EQ(output.is_started(), test.opened) << result;
    EXPECT_EQ(list.Items(0).ready(), test.opened) << result;
    // Fatal on a mismatch, because the block below dereferences the expected message once
    // something has escaped.
    ASSERT_EQ(escaped.has_value(), test.message.has_value()) << result;
    if (escaped) {
      EXPECT_EQ(escaped->what(), *test.message);
      EXPECT_EQ(escaped->class_name(), *test.class_name);
      EXPECT_FALSE(output.is_open());
    }
  }
}

TEST(DXSoundTest, WithoutOutputEveryPlayDoesNothing) {
  FakeAudioOutput output(kExactFormat);
  output.set_open_result(OpenResult::NoOutput);
  TDXSound sound(output);
  TDXWaveList list;
  sound.load(sound_properties());
  list.load(wave_list_properties({{"roll2", test_samples(100)}, {"snaretun", test_samples(200)}}));
  list.link(sound);
  sound.loaded();
  // Alternates between the items, so item 0 is played three times and item 1 twice.
  for (int press = 0; press < 5; ++press) list.Items(press % 2).Play(WaitMode::NoWait);
  EXPECT_TRUE(list.Items(0).copies().empty());
  EXPECT_TRUE(list.Items(1).copies().empty());
  EXPECT_EQ(sound.mixer().voice_count(), 0u);
  // Waiting for a sound that cannot play returns at once too.
  list.Items(0).Play(WaitMode::Wait);
  EXPECT_EQ(output.waited().count(), 0);
}

TEST(DXSoundTest, ReadsItsStoredSettings) {
  FakeAudioOutput output;
  TDXSound sound(output);
  sound.load(sound_properties({"soGlobalFocus", "soExclusive"}, false));
  EXPECT_FALSE(sound.AutoInitialize);
  EXPECT_EQ(sound.Options,
            (std::set<SoundOption>{SoundOption::soGlobalFocus, SoundOption::soExclusive}));
  // Loading again replaces both settings: the two options of the first load must be gone, not
  // merged with the empty set.
  sound.load(sound_properties());
  EXPECT_TRUE(sound.AutoInitialize);
  EXPECT_TRUE(sound.Options.empty());
  // An unknown member name makes the load fail instead of being skipped.
  EXPECT_THROW(sound.load(sound_properties({"soLoud"})), EReadError);
}

TEST(DXSoundTest, WithoutAutoInitializeLoadingLeavesTheOutputClosedUntilAsked) {
  FakeAudioOutput output;
  TDXSound sound(output);
  sound.load(sound_properties({}, false));
  sound.loaded();
  EXPECT_EQ(output.open_calls(), 0);
  EXPECT_FALSE(sound.Initialized());
  sound.Initialize();
  EXPECT_TRUE(sound.Initialized());
  // A repeated Initialize on an open device is a no-op, hence the single open call counted below.
  sound.Initialize();
  EXPECT_EQ(output.open_calls(), 1);
}

TEST(DXSoundTest, TheListLoadsItsMastersWhicheverOfTheTwoIsLinkedFirst) {
  // The masters need both a link and an open output, so whichever of link() and loaded() comes
  // second has to load them.
  enum class Order { LinkThenOpen, OpenThenLink };
  for (const Order order : {Order::LinkThenOpen, Order::OpenThenLink}) {
    FakeAudioOutput output;  // 48,000 Hz stereo floating point: a real conversion
    TDXSound sound(output);
    TDXWaveList list;
    sound.load(sound_properties());
    list.load(
        wave_list_properties({{"roll2", test_samples(300)}, {"cimbroll", test_samples(301)}}));
    if (order == Order::LinkThenOpen) list.link(sound);
    sound.loaded();
    if (order == Order::OpenThenLink) list.link(sound);
    for (std::size_t index = 0; index < 2; ++index) {
      const TWaveCollectionItem& item = list.Items(index);
      ASSERT_TRUE(item.ready());
      ASSERT_NE(item.master(), nullptr);
      // Loading converts channels and sample type but not the rate: the frame count and 22050 Hz
      // stay, although the output runs at 48,000 Hz. A sound of 300 one-byte samples becomes 300 *
      // 2 * 4 = 2400 bytes.
      EXPECT_EQ(item.master()->frames(), item.wave().samples.size());
      EXPECT_EQ(item.master()->frequency(), 22050);
      // Converted to the output's 2 channels of 4-byte samples when the output opened.
      EXPECT_EQ(item.master()->bytes().size(), item.wave().samples.size() * 8);
    }
    // The pointer comes from link(), the name from the stored DXSound property; the two are kept
    // separately.
    EXPECT_EQ(list.DXSound(), &sound);
    EXPECT_EQ(list.linked_sound_name(), "DXSound1");
  }
}

struct FocusCase {
  std::vector<std::string> options;
  Muting unfocused;
};

TEST(DXSoundTest, UnfocusedTheSoundsAreSilentButGoOnPlaying) {
  // Either of soGlobalFocus and soStickyFocus keeps the sound audible without focus; soExclusive
  // alone changes nothing against the empty set.
  const std::vector<FocusCase> cases{{{}, Muting::Muted},
                                     {{"soExclusive"}, Muting::Muted},
                                     {{"soGlobalFocus"}, Muting::Audible},
                                     {{"soStickyFocus"}, Muting::Audible}};
  for (const FocusCase& test : cases) {
    FakeAudioOutput output(kExactFormat);
    TDXSound sound(output);
    TDXWaveList list;
    const std::vector<std::uint8_t> samples = test_samples(1000);
    sound.load(sound_properties(test.options));
    list.load(wave_list_properties({{"roll2", samples}}));
    list.link(sound);
    sound.loaded();
    EXPECT_EQ(output.muting(), Muting::Audible);

    list.Items(0).Play(WaitMode::NoWait);
    sound.set_main_window_focus(WindowFocus::Unfocused);
    EXPECT_EQ(output.muting(), test.unfocused);
    const std::vector<double> behind = output.pull_values(300);
    const VoiceId copy = list.Items(0).copies().front();
    EXPECT_EQ(sound.mixer().voice_position(copy), 300u);
    // No test sample is 128, so a zero in frame 299 can only come from muting, and a nonzero one
    // only from the playing voice.
    EXPECT_EQ(behind[299] == 0.0, test.unfocused == Muting::Muted);

    sound.set_main_window_focus(WindowFocus::Focused);
    EXPECT_EQ(output.muting(), Muting::Audible);
    // The next frame is sample 300, not sample 0 or the one where focus was lost: the voice moved
    // on through the 300 frames pulled in between.
    EXPECT_EQ(output.pull_values(1), std::vector<double>{value_16(samples[300])});
  }
}

TEST(DXSoundTest, AFocusLostBeforeTheOutputOpensMutesItFromTheStart) {
  FakeAudioOutput output(kExactFormat);
  TDXSound sound(output);
  sound.load(sound_properties());
  // The output is still closed here, so the device has to remember the focus and apply it to
  // output and mixer on opening.
  sound.set_main_window_focus(WindowFocus::Unfocused);
  sound.loaded();
  EXPECT_EQ(output.muting(), Muting::Muted);
  EXPECT_TRUE(sound.mixer().muted());
}

TEST(DXSoundTest, ClosingReleasesEveryCopyAndLeavesTheItemsUnready) {
  FakeAudioOutput output(kExactFormat);
  TDXSound sound(output);
  TDXWaveList list;
  sound.load(sound_properties());
  list.load(wave_list_properties({{"roll2", test_samples(500)}}));
  list.link(sound);
  sound.loaded();
  list.Items(0).Play(WaitMode::NoWait);
  // With MaxPlayingCount at 0 a second play adds a copy beside the first instead of restarting it,
  // which makes two voices.
  list.Items(0).Play(WaitMode::NoWait);
  ASSERT_EQ(sound.mixer().voice_count(), 2u);

  sound.Finalize();
  EXPECT_FALSE(sound.Initialized());
  EXPECT_FALSE(output.is_open());
  EXPECT_EQ(sound.mixer().voice_count(), 0u);
  EXPECT_FALSE(list.Items(0).ready());
  EXPECT_TRUE(list.Items(0).copies().empty());
  EXPECT_EQ(list.Items(0).master(), nullptr);
  list.Items(0).Play(WaitMode::NoWait);
  EXPECT_EQ(sound.mixer().voice_count(), 0u);
}

TEST(DXSoundTest, AListDestroyedFirstGivesItsVoicesBackWhileTheOutputPlaysOn) {
  FakeAudioOutput output(kExactFormat);
  TDXSound sound(output);
  sound.load(sound_properties());
  // Held by pointer so that the list can be destroyed before the device, the reverse of the next
  // test.
  auto list = std::make_unique<TDXWaveList>();
  list->load(wave_list_properties({{"roll2", test_samples(500)}}));
  list->link(sound);
  sound.loaded();
  list->Items(0).Play(WaitMode::NoWait);
  // A weak pointer, since a shared one held here would itself keep the samples alive and expired()
  // could never turn true.
  const std::weak_ptr<const MixerSound> master = list->Items(0).master();
  // Taken as a baseline, so that only the stop caused by destroying the list is counted.
  const int stops = output.stop_calls();

  list.reset();
  EXPECT_EQ(sound.mixer().voice_count(), 0u);
  EXPECT_TRUE(master.expired()) << "the samples are freed with the last voice";
  EXPECT_EQ(output.stop_calls(), stops + 1) << "held still while the voices were released";
  EXPECT_TRUE(output.is_started());
  // The samples are never silent, so four zero frames show that no voice is left in the mix.
  EXPECT_EQ(output.pull_values(4), std::vector<double>(4, 0.0));
}

TEST(DXSoundTest, ADeviceDestroyedFirstLeavesItsListUnlinked) {
  FakeAudioOutput output(kExactFormat);
  auto sound = std::make_unique<TDXSound>(output);
  TDXWaveList list;
  sound->load(sound_properties());
  list.load(wave_list_properties({{"roll2", test_samples(500)}}));
  list.link(*sound);
  sound->loaded();
  list.Items(0).Play(WaitMode::NoWait);

  sound.reset();
  EXPECT_FALSE(output.is_open());
  EXPECT_EQ(list.DXSound(), nullptr);
  EXPECT_FALSE(list.Items(0).ready());
  // The list outlives its device, so this play must find no link and return without reaching the
  // destroyed object.
  list.Items(0).Play(WaitMode::NoWait);
}

}  // namespace
}  // namespace zarvel
