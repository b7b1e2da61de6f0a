// A stand-in for Xlib's XGetGeometry: driver workaround mesa-swrast-gone-window
// (driver_workarounds.h). A failed request answers an empty size; every request goes on to Xlib.
// Switched off, the stand-in passes every request on untouched.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "platform/d3d9/gl/driver_workarounds.h"

namespace {

using GetGeometryFn = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                                 unsigned*, unsigned*);

GetGeometryFn Xlib() {
  static const auto fn = reinterpret_cast<GetGeometryFn>(dlsym(RTLD_NEXT, "XGetGeometry"));
  return fn;
}

}  // namespace

extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border,
                               unsigned* depth) {
  static const bool on = qrx::WorkaroundOn(qrx::gl::kMesaSwrastGoneWindow);
  if (on) {
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
  }
  const GetGeometryFn xlib = Xlib();
  return xlib ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
}

namespace qrx::gl {

bool DrawableSizeStandInKept() {
  return dlsym(RTLD_DEFAULT, "XGetGeometry") == reinterpret_cast<void*>(&XGetGeometry);
}

}  // namespace qrx::gl
