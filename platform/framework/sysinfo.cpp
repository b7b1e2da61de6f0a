/*
 * Answers screen-size and program-path queries from the platform. The size comes from the first
 * source that answers: the native Wayland output, then X's primary monitor, then Qt's primary
 * screen.
 */
#include "sysinfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/framework/wayland_window.h"
#include "platform/x11/monitors.h"

int GetSystemMetrics(int nIndex) {
  if (nIndex != SM_CXSCREEN && nIndex != SM_CYSCREEN) return 0;
  // The cast is null both without an application and for a plain QCoreApplication, which has no
  // screens.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  // The native Wayland saver's output is its screen.
  if (int width = 0, height = 0; WaylandSaverOutputSize(&width, &height))
    return nIndex == SM_CXSCREEN ? width : height;
  // X knows the device pixels exactly; the toolkit's logical size times a fractional scale can be
  // a pixel off.
  if (qrx::x11::ScreenRect primary; qrx::x11::PrimaryMonitor(&primary))
    return nIndex == SM_CXSCREEN ? primary.width : primary.height;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect geometry = screen->geometry();
  const qreal dpr = screen->devicePixelRatio();
  const int logical = nIndex == SM_CXSCREEN ? geometry.width() : geometry.height();
  // Rounding can miss: 2560 pixels at 1.5, reported as 1707 logical, gives 2560.5 and so 2561.
  return static_cast<int>(std::lround(logical * dpr));
}

DWORD GetModuleFileNameA(void* hModule, char* lpFilename, DWORD nSize) {
  if (hModule || !lpFilename || nSize == 0) return 0;
  char* path = realpath("/proc/self/exe", nullptr);
  if (!path) return 0;
  const size_t length = std::strlen(path);
  DWORD result;
  // Equal lengths count as too small, since the zero needs a place: 10 characters with nSize 10
  // store 9 and return 10.
  if (length < nSize) {
    std::memcpy(lpFilename, path, length + 1);
    result = static_cast<DWORD>(length);
  } else {
    std::memcpy(lpFilename, path, nSize - 1);
    lpFilename[nSize - 1] = '\0';
    result = nSize;
  }
  std::free(path);
  return result;
}
