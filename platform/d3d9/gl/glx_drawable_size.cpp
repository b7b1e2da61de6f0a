// A stand-in for Xlib's XGetGeometry, for one driver fault. Mesa 22's software GLX (swrast: no
// GPU, or Xvfb) asks X for the size of the window it draws into before each frame and uses the
// answer unchecked. When another program has just destroyed that window (a screen-saver host
// taking its preview area away under us), the request fails and Mesa sizes its buffers from
// uninitialised memory: the frame then clears gigabytes (seconds) or corrupts the heap. Here a
// failed request answers an empty size, as Mesa's EGL side does, and the frame draws nothing.
//
// Programs that link the device export this definition (CMakeLists.txt), so Mesa's call reaches
// it; every request goes on to Xlib unchanged.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "platform/d3d9/gl/gl_context.h"

namespace {

using GetGeometryFn = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                                 unsigned*, unsigned*);

GetGeometryFn Xlib() {
  static const auto fn = reinterpret_cast<GetGeometryFn>(dlsym(RTLD_NEXT, "XGetGeometry"));
  return fn;
}

}  // namespace

namespace qrx::gl {
void LinkDrawableSizeFix() {}
}  // namespace qrx::gl

extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border,
                               unsigned* depth) {
  *root = 0;
  *x = *y = 0;
  *width = *height = *border = *depth = 0;
  const GetGeometryFn xlib = Xlib();
  return xlib ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
}
