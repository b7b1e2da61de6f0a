// (Our extension) The surface format of every window the device draws into. The framework makes
// its windows with it and the device a window that has none yet, so the X visual always suits
// the device's context. Depends on Qt Gui.
#pragma once

#include <QSurfaceFormat>

namespace qrx::d3d9 {

// OpenGL 3.3 core, double-buffered, 8-bit red, green and blue with no alpha (a compositor would
// take alpha for translucency), 24 depth and 8 stencil bits, swap interval 1.
QSurfaceFormat DeviceWindowFormat();

}  // namespace qrx::d3d9
