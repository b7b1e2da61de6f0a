// The monitors as X reports them (RandR), in device pixels on the root window, and which one is
// the primary. Depends on display.h.
#pragma once

#include <vector>

namespace qrx::x11 {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct Monitor {
  ScreenRect rect;
  bool primary = false;  // as X marks it
  bool operator==(const Monitor&) const = default;
};

// Every active monitor in the server's order (as DistinctMonitors leaves them); the whole root as
// one monitor where RandR lists none. Empty without X.
std::vector<Monitor> Monitors();
// The primary monitor's rectangle; false without X.
bool PrimaryMonitor(ScreenRect* rect);

// (Optional) Which of the monitors is the primary: the one X marks, else the one holding the
// root's origin, else the first; -1 for none.
int PrimaryIndex(const std::vector<Monitor>& monitors);
// (Optional) The monitors a person sees: a repeat of a rectangle is left out, its primary mark
// going to the one kept, and so is a monitor other than the primary that the monitors inside it
// cover wholly (X keeps an output's own monitor when a user splits it into several). The primary
// always stays, even when it encloses another (a smaller projector mirroring its corner).
std::vector<Monitor> DistinctMonitors(const std::vector<Monitor>& monitors);

// (Optional) The parts of area outside hole: up to four rectangles (the strips above and below
// the hole across area's width, then those left and right of it), none when the hole covers it.
std::vector<ScreenRect> AreaOutside(const ScreenRect& area, const ScreenRect& hole);

}  // namespace qrx::x11
