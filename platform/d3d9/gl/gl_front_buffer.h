// The screen as it is now, for GetFrontBufferData: the primary monitor's pixels read from X (the
// toolkit's screen grab where Qt does not run on X11), the desktop picture a screen-saver host
// saved, or a picture the program supplies. Depends on platform/x11 and Qt Gui (in the .cpp only).
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace qrx::gl {

// Fills width x height pixels of bytes B, G, R, A (alpha 255), top row first, rows pitch bytes
// apart; false when it has no picture to give.
using FrontBufferSource = std::function<bool(BYTE* bits, int pitch, int width, int height)>;

// Replaces the screen grab as the front buffer's picture (a host's screenshot, a picture file);
// an empty source goes back to the grab.
void SetFrontBufferSource(FrontBufferSource source);

// The picture GetFrontBufferData returns: the source that was set, else the screen grab.
bool ReadFrontBuffer(BYTE* bits, int pitch, int width, int height);

// Copies the primary screen into the pixels as above. False when there is no screen, the grab
// is empty, the screen is more than a pixel off width x height device pixels (within a pixel it
// is cropped or padded with black), or the server is XWayland (whose root shows no other client).
bool GrabPrimaryScreen(BYTE* bits, int pitch, int width, int height);

// (Optional) For a window drawn inside a screen-saver host's window: the front buffer is the
// desktop picture the host saved on that window before it blanked the screen, the part under the
// window; the screen grab when the host saved none.
void UseHostScreenshot(unsigned long hostWindowId);

}  // namespace qrx::gl
