// On its own so that the framework, which makes the windows, links no more of the device than
// this.
#include "platform/d3d9/window_format.h"

namespace qrx::d3d9 {

QSurfaceFormat DeviceWindowFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  // Nothing draws with stencil, but asking for none gets a 32-bit depth visual from Mesa's software
  // GLX; 24 + 8 bits share one word, which Clear fills whole (packed-depth-stencil-clear).
  format.setStencilBufferSize(8);
  format.setAlphaBufferSize(0);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(1);
  return format;
}

}  // namespace qrx::d3d9
