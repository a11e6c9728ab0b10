// The play rule of one sound: which copy plays, when a copy is made, and the master copy's
// single conversion.
#include "sound/wave_collection_item.h"

#include <algorithm>
#include <chrono>

#include "base/errors.h"
#include "sound/dx_sound.h"

namespace zarvel {
namespace {

constexpr std::chrono::milliseconds kWaitCheckInterval{10};

}  // namespace

TWaveCollectionItem::TWaveCollectionItem(const StoredItem& stored)
    : Name(string_property(stored.properties, "Name", "")),
      Looped(boolean_property(stored.properties, "Looped", false)),
      MaxPlayingCount(static_cast<int>(integer_property(stored.properties, "MaxPlayingCount", 0))),
      wave_(read_wave_record(binary_property(stored.properties, "Wave.WAVE"))) {}

void TWaveCollectionItem::load_master(TDXSound& sound) {
  unload();
  const PcmSound pcm{static_cast<int>(wave_.format.samples_per_second), wave_.format.channels,
                     wave_.format.bits_per_sample, wave_.samples};
  master_ = sound.mixer().load(pcm);
  if (master_ == nullptr) {
    throw EDirectSoundError(format_message("%s cannot be made", "Sound Buffer"));
  }
  sound_ = &sound;
}

void TWaveCollectionItem::unload() {
  sound_ = nullptr;
  copies_.clear();
  master_voice_.reset();
  master_.reset();
}

std::vector<VoiceId> TWaveCollectionItem::voices() const {
  std::vector<VoiceId> all = copies_;
  if (master_voice_) all.push_back(*master_voice_);
  return all;
}

VoiceId TWaveCollectionItem::new_voice() {
  const std::optional<VoiceId> voice = sound_->mixer().create_voice(master_);
  if (!voice) throw EDirectSoundError(format_message("%s cannot be made", "Sound Buffer"));
  return *voice;
}

void TWaveCollectionItem::Play(WaitMode wait) {
  if (!ready()) return;
  Mixer& mixer = sound_->mixer();

  if (Looped) {
    if (!master_voice_) master_voice_ = new_voice();
    mixer.start_voice(*master_voice_, Playback::Looped);
    // A looped sound never ends, so there is nothing to wait for.
    return;
  }

  std::optional<VoiceId> chosen;
  for (const VoiceId copy : copies_) {
    if (!mixer.voice_playing(copy)) {
      chosen = copy;
      break;
    }
  }
  if (!chosen) {
    const bool limited = MaxPlayingCount > 0;
    if (!limited || copies_.size() < static_cast<std::size_t>(MaxPlayingCount)) {
      chosen = new_voice();
      copies_.push_back(*chosen);
    } else {
      // The oldest copy is cut off and becomes the newest.
      chosen = copies_.front();
      std::rotate(copies_.begin(), copies_.begin() + 1, copies_.end());
    }
  }
  // Starting stops the copy and rewinds it to the first sample; the copy plays at the sound's
  // own rate, centred and at full volume, once.
  mixer.start_voice(*chosen, Playback::Once);

  if (wait == WaitMode::Wait) {
    while (mixer.voice_playing(*chosen)) sound_->wait(kWaitCheckInterval);
  }
}

}  // namespace zarvel
