// The surface every native window is made with, handed in by whoever draws into the windows: the
// program gives the device's (platform/d3d9/window_format.h) before AfxWinMain, so the framework
// itself knows no device. Depends on Qt Gui.
#pragma once

#include <QSurfaceFormat>
#include <cstdint>

struct xcb_connection_t;

struct TWindowSurface {
  // Each native window's format; the windows are OpenGL surfaces.
  QSurfaceFormat format;
  // The X visual every window gets, asked of the X server before Qt starts on it (HaveDisplay);
  // none, or 0 from it, leaves the choice to Qt.
  std::uint32_t (*chooseVisual)(xcb_connection_t* connection, int screen) = nullptr;
};

// Before the first window is made (and, for the visual, before AfxWinMain); until then, Qt's
// default format and visual.
void SetWindowSurface(const TWindowSurface& surface);
const TWindowSurface& WindowSurface();
