// (Framework internal) Where our windows are, in device pixels and in screen coordinates, which
// start at the primary monitor's top-left corner wherever it lies on the X root (as on Windows).
// Exact from X where Qt runs on X11; from Qt's logical geometry times the scale otherwise.
// Depends on wintypes.h and Qt Gui.
#pragma once

#include <QPoint>

#include "platform/wintypes.h"

class QWindow;

// The primary monitor's origin on the root, where screen coordinates start.
QPoint ScreenOrigin();
// Whether rect (screen coordinates) is the primary monitor's whole area.
bool IsPrimaryMonitorRect(const RECT& rect);
// The window's rectangle in screen coordinates; all zero when it has no native window.
RECT ScreenRectOf(QWindow* window);
// Puts the window at rect: screen coordinates for a top-level window, the parent's client
// coordinates for a child. Before the native window exists only Qt's (logical) geometry is set.
void PlaceWindowAt(QWindow* window, const RECT& rect);
