// TWaveCollectionItem: one sound of the sound list: its stored settings and wave, its master
// copy (the wave converted once to the output's format when the output opens) and its playback
// copies, which share the master's samples and are reused once they have finished.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "definition/stored_object.h"
#include "media/wave_record.h"
#include "sound/mixer.h"

namespace zarvel {

class TDXSound;

enum class WaitMode : std::uint8_t { NoWait, Wait };

class TWaveCollectionItem {
 public:
  // One stored item: Name, Looped, MaxPlayingCount and Wave.WAVE. The wave record is read
  // here, so a malformed one fails while the definition is read (EReadError).
  explicit TWaveCollectionItem(const StoredItem& stored);

  std::string Name;
  bool Looped = false;
  // 0: no limit on the copies that sound at once; m > 0: at most m, the oldest cut off.
  int MaxPlayingCount = 0;
  const Wave& wave() const { return wave_; }

  // True while the sound device is open and the master copy is loaded.
  bool ready() const { return sound_ != nullptr; }

  // Starts the sound from its first sample: a non-looped item plays a copy once (the first
  // copy that is not playing, else a new one, or with MaxPlayingCount reached the oldest
  // copy, moved to the end of the list); a looped item plays its master copy endlessly.
  // With WaitMode::Wait the call returns when a non-looped copy has ended, checking every
  // 10 ms. Does nothing when not ready. Raises EDirectSoundError "Sound Buffer cannot be made"
  // when the output can take no further voice.
  void Play(WaitMode wait);

  // The sound device opened: converts the wave to the output's format, once.
  void load_master(TDXSound& sound);
  // The sound device is closing: forgets the copies and the master copy.
  void unload();
  // Every voice this item holds, for releasing them.
  std::vector<VoiceId> voices() const;

  // The playback copies in list order, and the master copy they share.
  const std::vector<VoiceId>& copies() const { return copies_; }
  const std::shared_ptr<const MixerSound>& master() const { return master_; }

 private:
  VoiceId new_voice();

  Wave wave_;
  TDXSound* sound_ = nullptr;
  std::shared_ptr<const MixerSound> master_;
  std::optional<VoiceId> master_voice_;  // made on the first looped play
  std::vector<VoiceId> copies_;
};

}  // namespace zarvel
