// Every workaround for a lack or a habit of the toolkit (Qt 6.4 on X11) or of a Wayland compositor
// the native saver meets, each named once here with
// its reason and where it is done; the code that does it carries the name, and the table at the
// end (kToolkitWorkarounds) names the test that shows each is needed. Each switched off
// (QRXLOGO_WORKAROUNDS_OFF) is not done at the place named first. Drivers' faults are listed in
// platform/d3d9/gl/driver_workarounds.h. Depends on platform/workarounds.h.
#pragma once

#include "platform/workarounds.h"

// ---- qt-foreign-parent -------------------------------------------------------------------------
// Qt reports 0x0 for a window made with QWindow::fromWinId and follows neither its resizes nor its
// destruction. The parent's structure events are selected and handled by the framework
// (foreign.cpp FollowForeignParent: size; host_watch.cpp: the host's and our DestroyNotify read
// on a connection of our own before each tick, without a request).
inline constexpr char kQtForeignParent[] = "qt-foreign-parent";

// ---- qt-wm-requests-in-host --------------------------------------------------------------------
// Qt sends _NET_WM_STATE client messages to the root for every window it makes, a child inside
// another program's window too, and an ICCCM withdrawal when it hides one; a host that watches the
// root (xsecurelock) takes them for stray requests, and no Qt setting turns them off. The program's
// own xcb_send_event drops those about a window inside a host (wm_requests.cpp, noted by
// wnd_lifecycle.cpp while Qt makes and destroys the window).
inline constexpr char kQtWmRequestsInHost[] = "qt-wm-requests-in-host";

// ---- qt-dbus-autolaunch ------------------------------------------------------------------------
// Qt's accessibility bridge connects to the session bus; with no bus and dbus-x11 installed,
// libdbus launches a dbus-daemon that outlives the program and its X server. Without a bus the
// program gives D-Bus an address nothing connects to (session_environment.cpp
// UseOnlyASessionBusThatIsThere, called by app.cpp before Qt starts, and by wnd_wayland.cpp
// before the native Wayland saver asks the desktop portal for its picture).
inline constexpr char kQtDbusAutolaunch[] = "qt-dbus-autolaunch";

// ---- qt-runtime-folder -------------------------------------------------------------------------
// Without XDG_RUNTIME_DIR (hosts that pass a handful of variables) Qt warns at start and makes
// /tmp/runtime-USER for good. A private folder stands in while Qt starts (session_environment.cpp
// CStartupRuntimeFolder, app.cpp).
inline constexpr char kQtRuntimeFolder[] = "qt-runtime-folder";

// ---- qt-logical-geometry -----------------------------------------------------------------------
// At a fractional scale Qt places windows in logical pixels, and logical sizes times the factor
// can be a pixel off the screen. Windows are placed again in device pixels through X
// (screen_geometry.cpp PlaceWindowAt, platform/x11/windows.cpp PlaceWindow).
inline constexpr char kQtLogicalGeometry[] = "qt-logical-geometry";

// ---- qt-visual-by-colour -----------------------------------------------------------------------
// Qt picks a window's X visual by its colour sizes alone, whatever depth buffer the device wants.
// The device's visual is given to Qt on its command line (app.h QtCommandLine, "-visual").
inline constexpr char kQtVisualByColour[] = "qt-visual-by-colour";

// ---- x11-focus-to-root -------------------------------------------------------------------------
// With no window manager, X hands the focus of a window that goes (a box, a dialog) to its
// parent, the root: the dialog under it stays open but gets no key, and only a click reaches it.
// Each box and modal dialog hands the focus back to the window that had it as it ends
// (modal_focus.h CModalFocusReturns, used by msgbox.cpp and dialog.cpp).
inline constexpr char kX11FocusToRoot[] = "x11-focus-to-root";

// ---- wayland-pointer-unknown-at-map ------------------------------------------------------------
// Wayland tells a client where the pointer is only as it enters one of the client's surfaces, and
// sway 1.7 sends no enter to a layer surface that appears under a pointer at rest: the first
// enter comes with the first move, at the moved-to place, and taken as the window appearing
// under the pointer it would swallow that move. A compositor that does send one sends it before
// it shows the surface's first frame; where none came by then, the framework reports the pointer
// at a place on no output, so the first real move counts (wnd_wayland.cpp SaverShown).
inline constexpr char kWaylandPointerUnknownAtMap[] = "wayland-pointer-unknown-at-map";

// ---- xwayland-pointer-guessed-at-map ----------------------------------------------------------
// XWayland learns where the pointer is only as the compositor enters one of its windows; until
// then its pointer is where it last was, the middle of the root on a fresh XWayland. The saver's
// window and covers are reported entered at that place, and the compositor's enter (sway's comes
// as it maps and focuses the window, before or after the focus) then moves XWayland's pointer to
// the real place: a move the saver took for the user's and ended within a second. Under XWayland
// a first change of place of more than a few pixels is recorded as the start instead of counted,
// once (Saver/SaverWnd.cpp OnMouseMove): a hand's first small move still ends it, and one that
// jumps further ends it at its next report. A guess within a few pixels of the pointer still ends
// the saver.
inline constexpr char kXWaylandPointerGuessedAtMap[] = "xwayland-pointer-guessed-at-map";

// Whether the process's xcb_send_event is the framework's (wm_requests.cpp): the link, LTO or a
// change of visibility could drop it without a word.
bool SendEventStandInKept();

inline constexpr qrx::TWorkaround kToolkitWorkarounds[] = {
    {kQtForeignParent, "ForeignParent.ChildFillsTheHostFollowsItsResizeAndEndsWithIt"},
    {kQtWmRequestsInHost, "HostWindowsE2E.InsideAHostWindowNothingIsAskedOfTheWindowManager",
     &SendEventStandInKept},
    {kQtDbusAutolaunch, "SessionEnvironment.WithoutASessionBusNoneIsStartedInAnyMode"},
    {kQtRuntimeFolder, "SessionEnvironment.AHandfulOfVariablesIsEnough"},
    {kQtLogicalGeometry, "FractionalScale.WindowCoversTheScreenExactlyAndTheOpeningShowsItsEdges"},
    {kQtVisualByColour, "SaverE2E.EveryWindowThatDrawsHasTheDevicesDepthBuffer"},
    {kX11FocusToRoot, "SettingsFileE2E.KeysReachTheBoxAndThenTheDialogAgain"},
    {kWaylandPointerUnknownAtMap, "NativeWayland.InputEndsIt"},
    {kXWaylandPointerGuessedAtMap,
     "EachInputOnEachOutput/ThroughXWayland.EveryOutputCoveredAndOnlyInputEndsIt"},
};
