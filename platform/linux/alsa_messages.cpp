// ALSA's error handler replaced by one that says nothing. The library is loaded by name, as
// SDL loads it, so that the program neither needs ALSA's headers nor links it.
#include "platform/linux/alsa_messages.h"

#include <dlfcn.h>

namespace zarvel {
namespace {

// ALSA's snd_lib_error_handler_t and snd_lib_error_set_handler, as <alsa/error.h> declares
// them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void drop_message(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler set_handler_of(void* library) {
  return reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
}

}  // namespace

AlsaMessagesSilenced::AlsaMessagesSilenced() {
  library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return;
  const SetAlsaErrorHandler set_handler = set_handler_of(library_);
  if (set_handler == nullptr || set_handler(&drop_message) != 0) {
    dlclose(library_);
    library_ = nullptr;
  }
}

AlsaMessagesSilenced::~AlsaMessagesSilenced() {
  if (library_ == nullptr) return;
  // ALSA's own handler again (null restores it), so that nothing points into this program
  // once the library may be unloaded.
  if (const SetAlsaErrorHandler set_handler = set_handler_of(library_)) set_handler(nullptr);
  dlclose(library_);
}

}  // namespace zarvel
