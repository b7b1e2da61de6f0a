// The X server the program's windows live on, reached through Qt's own xcb connection, so every
// request is ordered with Qt's. Depends on Qt Gui (in the .cpp only).
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace qrx::x11 {

// Qt's connection; null when there is no GUI application or Qt does not run on X11.
xcb_connection_t* Connection();
// The root window of Qt's screen; 0 without a connection.
std::uint32_t Root();
// True when the server is XWayland: its root shows none of the Wayland clients' pixels.
bool IsXWayland();

}  // namespace qrx::x11
