// The one place that chooses how the window's frames reach the screen. On X11 the window's own
// framebuffer (an X image the server copies) is always used: it costs only the copy, whatever
// the graphics, and asking OpenGL first would map Mesa's software rasteriser (tens of MiB) into
// the process and slow the start for nothing. Wayland has no framebuffer of the window's own:
// there an SDL renderer draws the back surface's texture. On any other video driver the choice
// looks at OpenGL: where it is only a software rasteriser (Mesa's llvmpipe, softpipe or swrast)
// or is missing, the framebuffer is used, else the renderer. A render driver named by the user
// (SDL_RENDER_DRIVER) always wins.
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

// The path known from the video driver and the user's SDL_RENDER_DRIVER (empty when not set)
// alone, before any window is made; nothing where OpenGL's renderer name is to decide.
std::optional<PresentPath> present_path_without_opengl(std::string_view video_driver,
                                                       std::string_view render_driver);

// Whether the window is to be made for OpenGL, the first render driver being `first_renderer`:
// not where the framebuffer path is chosen without it.
bool window_wants_opengl(std::string_view video_driver, std::string_view render_driver,
                         std::string_view first_renderer);

// The path for this window: the user's render driver, the video driver's, else what its
// OpenGL turns out to be.
PresentPath choose_present_path(SDL_Window* window, WindowOpenGl opengl);

// SDL_RENDER_DRIVER and the current video driver's name, empty when there is none.
std::string_view current_render_driver();
std::string_view current_video_driver();

// The presenter of the chosen path; the renderer's where the window has no framebuffer.
std::unique_ptr<WindowPresenter> make_window_presenter(SDL_Window* window, WindowOpenGl opengl);

}  // namespace zarvel
