// (Framework internal) The registry of our live windows: every CWnd with a window of its own,
// found by its handle or its X id, and the application's activation passed to the top-level ones.
// Depends on wnd.h.
#pragma once

#include <vector>

#include "platform/framework/wnd.h"

// Windows of ours that exist now, oldest first.
std::vector<CWnd*>& LiveWindows();
bool IsLiveWindow(const CWnd* pWnd);

// Sends WM_ACTIVATEAPP to every top-level window when the application gains or loses
// activation; installed once, as the first window is created.
void WatchApplicationState();
