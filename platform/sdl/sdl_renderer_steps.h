// The surface set-up steps that a renderer answers by what it is, shared by every display that
// draws through an SDL renderer (the desktop window's, the browser's canvas). No SDL type here.
#pragma once

#include "platform/display_device.h"

struct SDL_Renderer;

namespace zarvel {

// Whether a back surface of width x height fits the renderer's textures (CreateBackSurfaceVideo),
// whether it names a device (Find3DDevice), and, for the steps that make nothing of their own,
// whether there is a renderer at all. The steps that make something are the caller's: for them
// this answers false.
bool renderer_answers_step(SDL_Renderer* renderer, DisplaySetupStep step, int width, int height);

}  // namespace zarvel
