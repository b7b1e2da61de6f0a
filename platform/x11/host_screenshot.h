// The desktop picture a screen-saver host saved before it blanked the screen: a pixmap named by
// the _SCREENSAVER_SCREENSHOT property (type PIXMAP, format 32) of the window it hands to the
// saver, as XScreenSaver does for its saver and preview windows: of the root, or, with a window
// on each monitor, of that window alone; and when a saver waits for it. Depends on grab.h.
#pragma once

#include <cstdint>

namespace qrx::x11 {

// The window's picture scaled to width x height into bytes B, G, R, A (alpha 255), rows pitch
// bytes apart: the whole screenshot when it has the window's size, else its part under the
// window (the window's extent on the root), black where the window reaches past the picture.
// False when the window carries no screenshot, X cannot give its pixels, or the window lies wholly
// outside the picture.
bool ReadHostScreenshot(std::uint32_t window, unsigned char* bits, int pitch, int width,
                        int height);

// Whether XScreenSaver's daemon runs on the display (it keeps its status on the root,
// _SCREENSAVER_STATUS, from its start): the one host that stores a screenshot as it starts a
// saver. xsecurelock and mate-screensaver hand over a window in the same way but store none.
bool ScreenSaverDaemonRuns();

// Waits up to limitMs for the window to name a screenshot (a host that keeps one may still be
// storing it when it starts the saver); true as soon as it does, false once the time is up.
bool WaitForHostScreenshot(std::uint32_t window, int limitMs);

// The picture a saver drawn inside a host's window opens from: the desktop picture the host saved
// on that window before it blanked the screen, the window's part of it; when the host saved none,
// what the screen shows where the host's window lies (not the primary monitor: a host may have a
// window on each monitor), scaled to width x height. waitForIt: the host keeps a picture as a
// rule (a screen-saver daemon's window), so one not there yet is waited for a moment (about a
// second, while XScreenSaver's daemon runs) before the grab. Pixels as ReadHostScreenshot's.
bool ReadHostPicture(std::uint32_t window, bool waitForIt, unsigned char* bits, int pitch,
                     int width, int height);

}  // namespace qrx::x11
