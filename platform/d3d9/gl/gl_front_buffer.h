// The screen as it is now, for GetFrontBufferData: the primary monitor's pixels read from X (the
// toolkit's screen grab where Qt does not run on X11), or the source set through front_buffer.h.
// Depends on platform/x11 and Qt Gui (in the .cpp only).
#pragma once

#include "platform/d3d9/front_buffer.h"

namespace qrx::gl {

// The picture GetFrontBufferData returns, in the layout of d3d9::FrontBufferSource: the source
// that was set, else the screen grab.
bool ReadFrontBuffer(BYTE* bits, int pitch, int width, int height);

// Copies the primary screen into the pixels as above. False when there is no screen, the grab
// is empty, the screen is more than a pixel off width x height device pixels (within a pixel it
// is cropped or padded with black), or the server is XWayland (whose root shows no other client).
bool GrabPrimaryScreen(BYTE* bits, int pitch, int width, int height);

}  // namespace qrx::gl
