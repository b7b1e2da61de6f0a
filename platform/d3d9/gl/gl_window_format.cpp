// On its own so that a program's start, which hands the framework this surface for its windows
// (platform/framework/window_surface.h), links no more of the device than this and the GLX
// configuration readers.
#include "platform/d3d9/window_format.h"

#include <vector>

#include "platform/d3d9/gl/gl_trace.h"
#include "platform/d3d9/gl/glx_configs.h"

namespace qrx::d3d9 {

QSurfaceFormat DeviceWindowFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  // Only where the toolkit picks the visual itself: asked for no stencil, it takes Mesa's deepest
  // (32-bit) depth buffer; 24 + 8 bits share one word, which Clear fills whole
  // (packed-depth-stencil-clear).
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setAlphaBufferSize(0);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(1);
  return format;
}

std::uint32_t DeviceWindowVisual(xcb_connection_t* connection, int screen) {
  const std::vector<gl::GlxConfigTraits> configs = gl::ServerGlxConfigs(connection, screen);
  const int best = gl::ChooseDeviceConfig(configs);
  if (best < 0) {
    gl::DeviceTrace(
        "no GLX visual on the X server can show the device's frames (%zu "
        "configurations): the toolkit chooses the windows' visual",
        configs.size());
    return 0;
  }
  const gl::GlxConfigTraits& chosen = configs[static_cast<size_t>(best)];
  if (!gl::IsDeviceFormat(chosen))
    gl::DeviceTrace(
        "no GLX visual with a 16-bit depth buffer alone; visual 0x%x has %d depth, %d "
        "stencil and %d alpha bits",
        chosen.visual, chosen.depth, chosen.stencil, chosen.alpha);
  return chosen.visual;
}

}  // namespace qrx::d3d9
