// The set-up steps a renderer answers by what it is.
#include "platform/sdl/sdl_renderer_steps.h"

#include <SDL.h>

namespace zarvel {

// Answers by querying the renderer, making nothing and keeping no state;
// RendererPresenter::perform passes on the steps it does not handle itself, and without a renderer
// each one fails.
bool renderer_answers_step(SDL_Renderer* renderer, DisplaySetupStep step, int width, int height) {
  if (renderer == nullptr) return false;
  SDL_RendererInfo info;
  switch (step) {
    case DisplaySetupStep::CreateBackSurfaceVideo:
      if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
      // A limit of 0 counts as no limit. With limits of 4096, a 4096 x 4096 surface passes and
      // 4096 x 4097 fails.
      return (info.max_texture_width == 0 || width <= info.max_texture_width) &&
             (info.max_texture_height == 0 || height <= info.max_texture_height);
    case DisplaySetupStep::Find3DDevice:
      // The query must come first: info is uninitialised until it succeeds.
      return SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && info.name[0] != 0;
    case DisplaySetupStep::CooperativeLevel:
    case DisplaySetupStep::CreateClipper:
    case DisplaySetupStep::CreatePalette:
    case DisplaySetupStep::CreateBackSurfaceSystem:
    case DisplaySetupStep::Query3DInterface:
    case DisplaySetupStep::Create3DDevice:
    case DisplaySetupStep::LoadRetainedMode:
    case DisplaySetupStep::CreateRetainedMode:
    case DisplaySetupStep::CreateRetainedDevice:
      return true;
    case DisplaySetupStep::LoadDriver:
    case DisplaySetupStep::CreateDevice:
    case DisplaySetupStep::QueryInterface:
    case DisplaySetupStep::CreateScreenSurface:
      return false;  // the caller's own
  }
  // Reached only by a step value without a case above, which counts as failed.
  return false;
}

}  // namespace zarvel
