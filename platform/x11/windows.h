// Our windows as X has them, in device pixels: placed exactly (the toolkit's logical geometry
// times a fractional scale can be a pixel off), asked where they are, filled by the server in a
// colour, and their size followed for free; and the desktop's own window, which a hack run on
// the root draws in. Depends on monitors.h (ScreenRect) and Qt Gui.
#pragma once

#include <cstdint>

#include "platform/x11/monitors.h"

namespace qrx::x11 {

// Puts the window at (x, y) in its parent, width x height device pixels. False without X.
bool PlaceWindow(std::uint32_t window, int x, int y, int width, int height);
// The window's size and its origin on the root; false without X or such a window.
bool WindowRootRect(std::uint32_t window, ScreenRect* rect);
// The server paints the window in 0xRRGGBB itself whenever it shows, with nothing drawn by us.
void FillWindowWith(std::uint32_t window, std::uint32_t rgb);

// The window a hack run on the root draws in, as XScreenSaver's hacks find it: the virtual root
// a window manager with virtual desktops names in the __SWM_VROOT property of a top-level window,
// else the root. 0 without X.
std::uint32_t DesktopWindow();
// Our window, not yet mapped, as part of the desktop: a window manager neither takes it nor
// stacks it (override-redirect), and it lies below every other window. False without X.
bool KeepOnTheDesktop(std::uint32_t window);

// Follows one window's size as X reports it (the ConfigureNotify events Qt already receives), so
// asking for it sends no request and allocates nothing, as a frame loop needs; whether X has
// destroyed the window (another program destroying its parent, say), and its Expose events.
class WindowSizeWatch {
 public:
  // Asks X for the size once; Known() is false without X or such a window.
  explicit WindowSizeWatch(std::uint32_t window);
  ~WindowSizeWatch();
  WindowSizeWatch(const WindowSizeWatch&) = delete;
  WindowSizeWatch& operator=(const WindowSizeWatch&) = delete;

  bool Known() const { return m_bKnown; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  bool Gone() const { return m_bGone; }
  // Expose events X sent the window (on Qt's connection) so far.
  unsigned Exposures() const { return m_nExposures; }

 private:
  class Filter;
  std::uint32_t m_window;
  bool m_bKnown = false;
  bool m_bGone = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
  unsigned m_nExposures = 0;
  Filter* m_pFilter = nullptr;
};

}  // namespace qrx::x11
