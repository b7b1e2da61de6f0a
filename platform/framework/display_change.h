// (Framework internal) WM_DISPLAYCHANGE: when the screen or its monitors change while the program
// runs (a monitor switched on, a laptop docked, the primary moved), every top-level window of ours
// hears of it with the primary monitor's new size, as Windows tells its windows of a new display
// mode. Depends on wnd.h and platform/x11.
#pragma once

// Starts listening (once per application); called as the first window is created. Nothing
// without X.
void WatchDisplayChanges();
