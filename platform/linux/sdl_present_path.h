// The one place that chooses how the window's frames reach the screen. On real graphics
// hardware an SDL renderer (OpenGL) draws the back surface's texture. Where OpenGL is only a
// software rasteriser (Mesa's llvmpipe, softpipe or swrast: Xvfb, most virtual machines and
// remote desktops) or is missing, drawing a texture costs far more than copying into the
// window's own framebuffer, which is used instead (where the video driver has one: X11 does,
// Wayland does not). A render driver named by the user (SDL_RENDER_DRIVER) always wins.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/sdl/sdl_window_presenter.h"

struct SDL_Window;

namespace zarvel {

enum class PresentPath : std::uint8_t { Renderer, WindowFramebuffer };

// How the window was made: for OpenGL (the first render driver is OpenGL), without it because
// OpenGL could not be had, or without it because the renderer to come is not OpenGL.
enum class WindowOpenGl : std::uint8_t { Made, Unavailable, NotAsked };

// Whether an OpenGL renderer string (GL_RENDERER) names one of Mesa's software rasterisers;
// no string (no OpenGL context could be made) counts as one.
bool is_software_rasteriser(std::optional<std::string_view> gl_renderer);

// The path for this window: the user's render driver, else what its OpenGL turns out to be.
PresentPath choose_present_path(SDL_Window* window, WindowOpenGl opengl);

// The presenter of the chosen path; the renderer's where the window has no framebuffer.
std::unique_ptr<WindowPresenter> make_window_presenter(SDL_Window* window, WindowOpenGl opengl);

}  // namespace zarvel
