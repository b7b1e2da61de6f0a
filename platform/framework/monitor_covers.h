// Plain windows over the monitors a full-screen window leaves bare: on X the primary monitor need
// not be the only one, and nothing else blanks the others while the saver runs. Depends on wnd.h.
#pragma once

#include "platform/wintypes.h"

class CWnd;

// Covers every monitor but the primary with a window in the colour (a COLORREF), with a blank
// cursor, that never takes the focus; what a monitor shows of the primary's area (a mirror) stays
// uncovered. Their keys, buttons and pointer movements reach pOwner as its own messages (pointer
// positions in its client coordinates), so its input rules hold on every monitor; they go when
// pOwner's window is destroyed. Called again (the monitors changed), it moves pOwner's covers to
// the monitors as they are now, adding or removing some. Nothing without X or with one monitor.
void CoverOtherMonitors(CWnd* pOwner, COLORREF rgb);
