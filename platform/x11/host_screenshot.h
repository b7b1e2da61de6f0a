// The desktop picture a screen-saver host saved before it blanked the screen: a pixmap of the
// root named by the _SCREENSAVER_SCREENSHOT property (type PIXMAP, format 32) of the window it
// hands to the saver, as XScreenSaver does for its saver and preview windows. Depends on grab.h.
#pragma once

#include <cstdint>

namespace qrx::x11 {

// The part of the host's screenshot under the window (the window's extent on the root), scaled
// to width x height into bytes B, G, R, A (alpha 255), rows pitch bytes apart; black where the
// window reaches past the picture. False when the window carries no screenshot or X cannot give
// its pixels.
bool ReadHostScreenshot(std::uint32_t window, unsigned char* bits, int pitch, int width,
                        int height);

}  // namespace qrx::x11
