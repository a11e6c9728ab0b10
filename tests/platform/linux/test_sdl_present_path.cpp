// Which OpenGL renderer names count as a software rasteriser, so that the window presents
// through its framebuffer instead: Mesa's llvmpipe, softpipe and swrast, and no OpenGL at all;
// a graphics card's driver does not.
#include <gtest/gtest.h>

#include <optional>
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

}  // namespace
}  // namespace zarvel
