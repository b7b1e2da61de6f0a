// Pixels from the X server into a picture of bytes B, G, R, A (alpha 255), top row first: an area
// of a window or pixmap, what the screen shows under a window, and the primary monitor as the
// screen shows it now. Through MIT-SHM where
// the server offers it, GetImage otherwise; either way the pixels are copied once, from what X
// hands over straight into the caller's rows. Depends on display.h, monitors.h and
// windows.h.
#pragma once

#include <cstdint>

namespace qrx::x11 {

// Copies the width x height area at (x, y) of the drawable into bits, rows pitch bytes apart;
// the parts of the area outside the drawable are black. False when X cannot give the pixels: no
// connection, no such drawable, a pixel format other than 32-bit true colour, or an area that
// misses the drawable altogether.
bool GrabArea(std::uint32_t drawable, int x, int y, int width, int height, unsigned char* bits,
              int pitch);
// The same area scaled to outWidth x outHeight (nearest pixel; the same size copies pixel for
// pixel).
bool GrabAreaScaled(std::uint32_t drawable, int x, int y, int width, int height,
                    unsigned char* bits, int pitch, int outWidth, int outHeight);

// What the screen shows where the window lies (its extent on the root, black past the screen's
// edges), scaled to width x height. False without X, under XWayland (whose root shows none of
// the other clients), for a window that is gone, or one wholly off the screen.
bool GrabUnderWindow(std::uint32_t window, unsigned char* bits, int pitch, int width, int height);

// The primary monitor as the screen shows it now, width x height from its top-left corner. A size
// a pixel off the monitor's (rounding at a fractional scale) is cropped or padded with black;
// further off, or without X, or under XWayland (whose root shows none of the other clients), it
// gives false.
bool GrabPrimaryMonitor(unsigned char* bits, int pitch, int width, int height);

}  // namespace qrx::x11
