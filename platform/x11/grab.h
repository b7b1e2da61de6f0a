// Pixels from the X server into a picture of bytes B, G, R, A (alpha 255), top row first: an area
// of a window or pixmap, and the primary monitor as the screen shows it now. Through MIT-SHM where
// the server offers it, GetImage otherwise; either way the pixels are copied once, from what X
// hands over straight into the caller's rows. Depends on display.h and monitors.h.
#pragma once

#include <cstdint>

namespace qrx::x11 {

// Copies the width x height area at (x, y) of the drawable into bits, rows pitch bytes apart;
// the parts of the area outside the drawable are black. False when X cannot give the pixels: no
// connection, no such drawable, or a pixel format other than 32-bit true colour.
bool GrabArea(std::uint32_t drawable, int x, int y, int width, int height, unsigned char* bits,
              int pitch);

// The primary monitor as the screen shows it now, width x height from its top-left corner. A size
// a pixel off the monitor's (rounding at a fractional scale) is cropped or padded with black;
// further off, or without X, or under XWayland (whose root shows none of the other clients), it
// gives false.
bool GrabPrimaryMonitor(unsigned char* bits, int pitch, int width, int height);

}  // namespace qrx::x11
