// Ending the X screensaver extension's hold through the library SDL itself loads for it.
#include "platform/sdl/x11_screen_saver.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace zarvel {

void release_x11_screen_saver(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  // SDL opens libXss at run time too (it is no build dependency of ours either): already
  // loaded then, this only takes another reference. Without it SDL held nothing through it.
  void* library = ::dlopen("libXss.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (library == nullptr) return;
  using Suspend = void (*)(Display*, Bool);
  if (const auto suspend = reinterpret_cast<Suspend>(::dlsym(library, "XScreenSaverSuspend"))) {
    // The server counts each client's holds; a release without a hold is ignored.
    suspend(info.info.x11.display, False);
    XFlush(info.info.x11.display);
  }
  ::dlclose(library);
}

}  // namespace zarvel
