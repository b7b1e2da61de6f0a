// (Our extension) The surface of every window the device draws into. The program hands it to the
// framework (platform/framework/window_surface.h), which makes its windows with this format and,
// on X11, gives the toolkit the device's visual for them before the toolkit starts; the device makes a window that has no surface yet the same way, and its
// context always matches the visual the window has. Depends on Qt Gui.
#pragma once

#include <QSurfaceFormat>
#include <cstdint>

struct xcb_connection_t;

namespace qrx::d3d9 {

// OpenGL 3.3 core, double-buffered, 8-bit red, green and blue with no alpha (a compositor would
// take alpha for translucency), swap interval 1. What the toolkit matches a visual with when it
// chooses one itself: 24 depth and 8 stencil bits (see DeviceWindowVisual).
QSurfaceFormat DeviceWindowFormat();

// The X visual of the GLX framebuffer configuration the device draws windows with (16-bit depth,
// no stencil, no alpha, double-buffered; the nearest where the server has none, with a trace
// line), read from the server's GLX on `screen`; 0 without GLX or a suitable configuration.
// Costs one round trip. The toolkit, left to itself, matches visuals by their colour sizes alone
// and gets the deepest depth buffer on offer.
std::uint32_t DeviceWindowVisual(xcb_connection_t* connection, int screen);

}  // namespace qrx::d3d9
