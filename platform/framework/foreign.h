// (Framework internal) The X11 side of windows: foreign windows (another program's X window, such
// as a screen-saver host's preview area) as parents, sized and followed by asking X, our windows
// inside them that X destroys with them, and the client message that carries a system command
// to our windows. Depends on xcb and Qt Gui; every
// call is a harmless no-op (null, false) when Qt does not run on X11.
#pragma once

#include "platform/wintypes.h"

class CWnd;

// The client-message type that delivers WM_SYSCOMMAND to one of our windows (format 32,
// data[0] = command, data[1] = lParam), so tests can send SC_SCREENSAVE as a host would.
constexpr const char kSysCommandAtomName[] = "_QRX_WM_SYSCOMMAND";

// A lasting handle for a foreign X window; null when the id names no input-output window (none
// at all, a pixmap, an input-only window): nothing of ours could be drawn in it.
HWND ForeignHandleFromId(unsigned long id);
// True when the id names an existing input-output window (one round trip to X).
bool IsDrawableWindow(unsigned long id);
bool IsForeignHandle(HWND hWnd);
// True for GetDesktopWindow()'s handle.
bool IsDesktopHandle(HWND hWnd);
unsigned long ForeignId(HWND hWnd);
// Qt's stand-in for the foreign window (made on first use), to parent our windows to.
QWindow* ForeignQWindow(HWND hWnd);
// The framework window standing in for the foreign window.
CWnd* ForeignWrapper(HWND hWnd);
// The X window's size; false when it does not exist (or there is no X).
bool QueryWindowSize(unsigned long id, int* pWidth, int* pHeight);

// Our window's X window has gone with its foreign parent: it draws no more, at once, and is
// destroyed from the event loop.
void OwnWindowGone(HWND hWnd);

// Keeps child sized to the foreign parent's client area and destroys it when the parent goes;
// the follow ends as child's window is destroyed (StopFollowing, registered with RunAtDestroy).
void FollowForeignParent(CWnd* child, HWND hWndParent);
void StopFollowing(CWnd* child);
// Installs the native event filter (once); called as the first window is created.
void InstallX11EventFilter();
