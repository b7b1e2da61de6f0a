// The screen as it is now, for GetFrontBufferData: a grab of the primary screen through Qt.
// Depends on Qt Gui (in the .cpp only).
#pragma once

#include "platform/wintypes.h"

namespace qrx::gl {

// Copies the primary screen into width x height pixels of bytes B, G, R, A (alpha 255), top row
// first, rows pitch bytes apart. False when there is no application or screen, the grab is
// empty, or the screen is not exactly width x height device pixels.
bool GrabPrimaryScreen(BYTE* bits, int pitch, int width, int height);

}  // namespace qrx::gl
