// The present path chosen before any window: the framebuffer on X11 without asking OpenGL (and
// the window then made without it), the renderer on Wayland and wherever the user names a
// render driver. Elsewhere OpenGL's renderer name decides: Mesa's llvmpipe, softpipe and swrast,
// and no OpenGL at all, count as a software rasteriser; a graphics card's driver does not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/sdl/sdl_present_path.h"

namespace zarvel {
namespace {

TEST(PresentPath, MesasSoftwareRasterisersAndNoOpenGlAreSoftware) {
  struct Case {
    std::optional<std::string_view> name;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"LLVMPIPE", true},
      {std::nullopt, true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (ANGLE)", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_software_rasteriser(c.name), c.software) << c.name.value_or("(no OpenGL)");
  }
}

TEST(PresentPath, TheVideoDriverAndTheUsersRenderDriverDecideBeforeOpenGl) {
  struct Case {
    std::string_view video_driver;
    std::string_view render_driver;
    std::optional<PresentPath> path;
    bool opengl_window;  // with OpenGL the first render driver
  };
  constexpr auto kFramebuffer = PresentPath::WindowFramebuffer;
  constexpr auto kRenderer = PresentPath::Renderer;
  const Case cases[] = {
      {"x11", "", kFramebuffer, false},
      {"x11", "opengl", kRenderer, true},
      {"x11", "software", kRenderer, true},
      {"wayland", "", kRenderer, true},
      {"wayland", "opengles2", kRenderer, true},
      {"kmsdrm", "", std::nullopt, true},
      {"kmsdrm", "software", kRenderer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.video_driver) + " with '" + std::string(c.render_driver) + "'");
    EXPECT_EQ(present_path_without_opengl(c.video_driver, c.render_driver), c.path);
    EXPECT_EQ(window_wants_opengl(c.video_driver, c.render_driver, "opengl"), c.opengl_window);
    EXPECT_FALSE(window_wants_opengl(c.video_driver, c.render_driver, "opengles2"));
  }
}

}  // namespace
}  // namespace zarvel
