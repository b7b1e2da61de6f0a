// System facts the saver asks for: the primary screen's size and the program file's path.
// Depends on wintypes.h; the screen size needs a running Qt GUI application.
#pragma once

#include "platform/wintypes.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// SM_CXSCREEN / SM_CYSCREEN: the primary monitor's width / height in device pixels, as X reports
// it where Qt runs on X11; 0 when there is no screen (or no GUI application) and for any other
// index.
int GetSystemMetrics(int nIndex);

// The running program's real path (symbolic links resolved), as Windows gives it: the length
// copied without the terminating zero; when the buffer is too small, size - 1 characters and a
// zero are stored and size is returned; 0 on failure. hModule must be null (this program).
DWORD GetModuleFileNameA(void* hModule, char* lpFilename, DWORD nSize);
inline DWORD GetModuleFileName(void* hModule, char* lpFilename, DWORD nSize) {
  return GetModuleFileNameA(hModule, lpFilename, nSize);
}
