// (Our extension) The picture GetFrontBufferData gives when it is not the screen: the desktop
// picture a screen-saver host kept, or one the program supplies. Depends on wintypes.h.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace qrx::d3d9 {

// Fills width x height pixels of bytes B, G, R, A (alpha 255), top row first, rows pitch bytes
// apart; false when it has no picture to give.
using FrontBufferSource = std::function<bool(BYTE* bits, int pitch, int width, int height)>;

// Replaces the screen grab as the front buffer's picture; an empty source goes back to the grab.
void SetFrontBufferSource(FrontBufferSource source);

// For a window drawn inside a screen-saver host's window: the front buffer is the desktop picture
// the host saved on that window before it blanked the screen, the window's part of it; when the
// host saved none, what the screen shows where the host's window lies (not the primary monitor:
// a host may have a window on each monitor), scaled to the size asked for. waitForIt: the host
// keeps a picture as a rule (a screen-saver daemon's window), so one not there yet is waited for
// a moment before the grab.
void UseHostScreenshot(unsigned long hostWindowId, bool waitForIt = false);

}  // namespace qrx::d3d9
