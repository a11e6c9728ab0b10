// The sound library's own messages kept off the terminal: ALSA prints every step of a failed
// device lookup on standard error (eight lines at each start on a machine without a sound
// card), although SDL takes the failure as "no sound output", which the program absorbs.
#pragma once

namespace zarvel {

// Who makes it: SdlLibrary, before SDL opens any audio. While it lives, ALSA's messages go to
// a handler that drops them; the library stays loaded meanwhile (SDL loads and unloads it as
// it opens and closes the device, and the handler belongs to the loaded library). Does nothing
// where ALSA is not installed.
class AlsaMessagesSilenced {
 public:
  AlsaMessagesSilenced();
  ~AlsaMessagesSilenced();
  AlsaMessagesSilenced(const AlsaMessagesSilenced&) = delete;
  AlsaMessagesSilenced& operator=(const AlsaMessagesSilenced&) = delete;

  // Whether the handler is in place (ALSA was found and took it).
  bool active() const { return library_ != nullptr; }

 private:
  void* library_ = nullptr;
};

}  // namespace zarvel
