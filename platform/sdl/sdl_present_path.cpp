// Choosing the window's present path: by the video driver, else by a look at its OpenGL
// renderer's name.
#include "platform/sdl/sdl_present_path.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/sdl/sdl_renderer_presenter.h"
#include "platform/sdl/sdl_window_framebuffer.h"

namespace zarvel {
namespace {

// Spelt out here because no OpenGL header is included; the function it is passed to is looked up
// at run time.
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
using GetGlString = const unsigned char* (*)(unsigned);

// The GL_RENDERER string of an OpenGL context made on the window and let go at once; nothing
// when none can be made. The window was made for OpenGL, so this does not re-create it.
std::optional<std::string> gl_renderer_name(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return std::nullopt;
  std::optional<std::string> name;
  // SDL_GL_CreateContext has also made the context current, which glGetString needs to answer.
  const auto get_string = reinterpret_cast<GetGlString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string != nullptr) {
    if (const unsigned char* text = get_string(kGlRenderer)) {
      // Copied into a string of our own, since OpenGL's text may not outlive the context deleted
      // below.
      name = reinterpret_cast<const char*>(text);
    }
  }
  SDL_GL_DeleteContext(context);
  return name;
}

}  // namespace

bool is_software_rasteriser(std::optional<std::string_view> gl_renderer) {
  if (!gl_renderer) return true;
  std::string lower(*gl_renderer);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 3> kSoftware = {"llvmpipe", "softpipe", "swrast"};
  return std::ranges::any_of(
      kSoftware, [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

std::optional<PresentPath> present_path_without_opengl(std::string_view video_driver,
                                                       std::string_view render_driver) {
  // Tested before the video driver so that the user's choice wins: "x11" with "software" gives
  // Renderer, while "x11" with an empty string gives WindowFramebuffer.
  if (!render_driver.empty()) return PresentPath::Renderer;
  if (video_driver == "x11") return PresentPath::WindowFramebuffer;
  if (video_driver == "wayland") return PresentPath::Renderer;
  return std::nullopt;
}

bool window_wants_opengl(std::string_view video_driver, std::string_view render_driver,
                         std::string_view first_renderer) {
  // An undecided path compares unequal to WindowFramebuffer, so it still gets an OpenGL window,
  // which choose_present_path can then probe. With "opengl" first and no render driver set, "x11"
  // gives false and "windows" gives true.
  return first_renderer == "opengl" &&
         present_path_without_opengl(video_driver, render_driver) !=
             PresentPath::WindowFramebuffer;
}

std::string_view current_render_driver() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // A string_view must not be built from a null pointer, and empty is what the path functions take
  // as "not set".
  return driver != nullptr ? driver : "";
}

std::string_view current_video_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr ? driver : "";
}

PresentPath choose_present_path(SDL_Window* window, WindowOpenGl opengl) {
  // Returning here keeps a path already known from creating any OpenGL context.
  if (const std::optional<PresentPath> known =
          present_path_without_opengl(current_video_driver(), current_render_driver())) {
    return *known;
  }
  // Only a window made for OpenGL goes on to the probe; for the others the answer follows from why
  // OpenGL is absent.
  switch (opengl) {
    case WindowOpenGl::Unavailable:
      return PresentPath::WindowFramebuffer;
    case WindowOpenGl::NotAsked:
      return PresentPath::Renderer;
    case WindowOpenGl::Made:
      break;
  }
  const std::optional<std::string> name = gl_renderer_name(window);
  return is_software_rasteriser(name) ? PresentPath::WindowFramebuffer : PresentPath::Renderer;
}

std::unique_ptr<WindowPresenter> make_window_presenter(SDL_Window* window, WindowOpenGl opengl) {
  if (choose_present_path(window, opengl) == PresentPath::WindowFramebuffer) {
    // If unavailable, this presenter is destroyed at the end of the block, before the renderer's
    // is made on the same window.
    auto framebuffer = std::make_unique<WindowFramebuffer>(window);
    if (framebuffer->available()) return framebuffer;
  }
  return std::make_unique<RendererPresenter>(window);
}

}  // namespace zarvel
