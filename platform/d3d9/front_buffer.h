// (Our extension) The picture GetFrontBufferData gives when it is not the screen: one the program
// supplies (inside a screen-saver host's window, the host's picture: platform/x11/host_screenshot.h).
// Depends on wintypes.h.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace qrx::d3d9 {

// Fills width x height pixels of bytes B, G, R, A (alpha 255), top row first, rows pitch bytes
// apart; false when it has no picture to give.
using FrontBufferSource = std::function<bool(BYTE* bits, int pitch, int width, int height)>;

// Replaces the screen grab as the front buffer's picture; an empty source goes back to the grab.
void SetFrontBufferSource(FrontBufferSource source);

}  // namespace qrx::d3d9
