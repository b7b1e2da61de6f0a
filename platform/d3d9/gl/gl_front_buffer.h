// The screen as it is now, for GetFrontBufferData: a grab of the primary screen through Qt, or
// a picture the program supplies instead. Depends on Qt Gui (in the .cpp only).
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

// Copies the primary screen into the pixels as above. False when there is no application or
// screen, the grab is empty, or the screen is not exactly width x height device pixels.
bool GrabPrimaryScreen(BYTE* bits, int pitch, int width, int height);

}  // namespace qrx::gl
