// TDXSound: the sound device DXSound1. It opens the system's default output when loading is
// complete, owns the mixer that the output runs, tells the sound lists linked to it when the
// output opens and closes, and mutes the output while the main window does not have the focus.
#pragma once

#include <chrono>
#include <set>
#include <span>
#include <vector>

#include "definition/stored_object.h"
#include "platform/audio_output.h"
#include "sound/mixer.h"

namespace zarvel {

enum class SoundOption : std::uint8_t { soGlobalFocus, soStickyFocus, soExclusive };

enum class WindowFocus : std::uint8_t { Focused, Unfocused };

// What a sound list hears from the device it plays through.
class SoundDeviceClient {
 public:
  // The output has opened (or was open when the list was linked): load the master copies.
  virtual void device_opened() = 0;
  // The output is about to close and no longer mixes: forget every copy and master copy.
  virtual void device_closing() = 0;
  // The device itself is going away: drop the link.
  virtual void device_destroyed() = 0;

 protected:
  ~SoundDeviceClient() = default;
};

class TDXSound {
 public:
  explicit TDXSound(AudioOutput& output);
  ~TDXSound();
  TDXSound(const TDXSound&) = delete;
  TDXSound& operator=(const TDXSound&) = delete;

  // The stored settings: AutoInitialize and Options (soGlobalFocus, soStickyFocus, soExclusive).
  void load(const std::vector<StoredProperty>& properties);
  // Loading complete: opens the output when AutoInitialize is set.
  void loaded();

  bool AutoInitialize = true;
  std::set<SoundOption> Options;

  // Opens the output, unless open. A machine without sound leaves the device closed, silently.
  // Raises Exception "DSound.dll not loaded" when the sound library is missing altogether and
  // EDirectSoundError "Primary Buffer cannot be made" when the output's stream cannot be made.
  void Initialize();
  // Releases every copy and master copy and closes the output; does nothing when closed.
  void Finalize();
  bool Initialized() const { return initialized_; }

  // The window calls this on every focus change. Without soGlobalFocus or soStickyFocus the
  // program's sounds are silent while the main window does not have the focus, and go on
  // playing. The window has the focus until told otherwise.
  void set_main_window_focus(WindowFocus focus);

  // For the sound lists.
  void attach(SoundDeviceClient& client);
  void detach(SoundDeviceClient& client);
  Mixer& mixer() { return mixer_; }
  const Mixer& mixer() const { return mixer_; }
  // Releases voices while the device is open, holding the output still meanwhile so that
  // none of them is being mixed.
  void release_voices(std::span<const VoiceId> voices);
  // Lets the output play on for about `duration` (for a play that waits for its end).
  void wait(std::chrono::milliseconds duration) { output_.wait(duration); }

 private:
  void apply_muting();

  AudioOutput& output_;
  Mixer mixer_;
  bool initialized_ = false;
  WindowFocus focus_ = WindowFocus::Focused;
  std::vector<SoundDeviceClient*> clients_;
};

}  // namespace zarvel
