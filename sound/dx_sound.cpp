// The sound device: opening and closing the output, the two start-up failures, and muting by
// the main window's focus.
#include "sound/dx_sound.h"

#include <algorithm>
#include <string>

#include "base/errors.h"

namespace zarvel {
namespace {

// Ties the output, the mixer and the linked clients to one open or closed state, held in
// initialized_. Initialize() opens the output, configures the mixer, lets clients load and only
// then starts playback; Finalize() undoes this, stopping playback first. Voices are released only
// while the output is stopped. Focus changes affect muting alone, not that state.
SoundOption sound_option_named(const std::string& name) {
  if (name == "soGlobalFocus") return SoundOption::soGlobalFocus;
  if (name == "soStickyFocus") return SoundOption::soStickyFocus;
  if (name == "soExclusive") return SoundOption::soExclusive;
  throw EReadError("Invalid property value: Options has no member " + name);
}

}  // namespace

TDXSound::TDXSound(AudioOutput& output) : output_(output) {}

TDXSound::~TDXSound() {
  Finalize();
  // Copied because a client may detach itself while being told, which would change clients_ during
  // the loop.
  const std::vector<SoundDeviceClient*> clients = clients_;
  for (SoundDeviceClient* client : clients) client->device_destroyed();
}

void TDXSound::load(const std::vector<StoredProperty>& properties) {
  AutoInitialize = boolean_property(properties, "AutoInitialize", AutoInitialize);
  Options.clear();
  for (const std::string& member : set_property(properties, "Options")) {
    Options.insert(sound_option_named(member));
  }
}

void TDXSound::loaded() {
  if (AutoInitialize) Initialize();
}

void TDXSound::Initialize() {
  if (initialized_) return;
  const AudioOpening opening = output_.open(mixer_);
  switch (opening.result) {
    case OpenResult::Opened:
      break;
    case OpenResult::NoOutput:
      // initialized_ stays false, so a later Initialize() tries to open again.
      return;
    case OpenResult::LibraryMissing:
      throw Exception(format_message("%s not loaded", "DSound.dll"));
    case OpenResult::PrimaryBufferFailed:
      // Closed here because Finalize() does nothing while initialized_ is false.
      output_.close();
      throw EDirectSoundError(format_message("%s cannot be made", "Primary Buffer"));
  }
  mixer_.configure(opening.format);
  // Set before the clients are called, so that Finalize() in the catch block really closes the
  // output.
  initialized_ = true;
  // Applies focus and Options as they stand now, before any sound can start.
  apply_muting();
  try {
    for (SoundDeviceClient* client : clients_) client->device_opened();
  } catch (...) {
    // This sends device_closing() to all clients, even those device_opened() had not yet reached.
    Finalize();
    throw;
  }
  output_.start();
}

void TDXSound::Finalize() {
  if (!initialized_) return;
  output_.stop();
  for (SoundDeviceClient* client : clients_) client->device_closing();
  mixer_.release_all_voices();
  output_.close();
  initialized_ = false;
}

void TDXSound::set_main_window_focus(WindowFocus focus) {
  focus_ = focus;
  apply_muting();
}

void TDXSound::apply_muting() {
  // Other programs' use of sound cannot be told apart here, so sticky focus keeps the sounds
  // audible behind any window, as global focus does.
  const bool audible_behind_others =
      Options.contains(SoundOption::soGlobalFocus) || Options.contains(SoundOption::soStickyFocus);
  // Unfocused with only soExclusive set is muted; adding soStickyFocus makes it audible.
  const bool muted = focus_ == WindowFocus::Unfocused && !audible_behind_others;
  output_.set_muted(muted ? Muting::Muted : Muting::Audible);
}

void TDXSound::attach(SoundDeviceClient& client) {
  if (std::find(clients_.begin(), clients_.end(), &client) != clients_.end()) return;
  clients_.push_back(&client);
  // A client linked after opening missed the round in Initialize(), so it is told here.
  if (initialized_) client.device_opened();
}

void TDXSound::detach(SoundDeviceClient& client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), &client), clients_.end());
}

void TDXSound::release_voices(std::span<const VoiceId> voices) {
  // When closed, Finalize() has already released the voices, and start() below must not run.
  if (!initialized_ || voices.empty()) return;
  output_.stop();
  for (const VoiceId voice : voices) mixer_.release_voice(voice);
  output_.start();
}

}  // namespace zarvel
