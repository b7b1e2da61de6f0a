#include "platform/x11/host_screenshot.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/x11/display.h"
#include "platform/x11/grab.h"
#include "platform/x11/windows.h"

namespace qrx::x11 {

namespace {

constexpr char kScreenshotAtom[] = "_SCREENSAVER_SCREENSHOT";

constexpr char kDaemonStatusAtom[] = "_SCREENSAVER_STATUS";

// Only if it exists: a server where no client ever named it has no window carrying it.
xcb_atom_t ExistingAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t found = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(atom);
  return found;
}

xcb_pixmap_t ScreenshotPixmap(xcb_connection_t* c, xcb_window_t window) {
  const xcb_atom_t name = ExistingAtom(c, kScreenshotAtom);
  if (name == XCB_ATOM_NONE) return XCB_NONE;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, name, XCB_ATOM_PIXMAP, 0, 1), nullptr);
  xcb_pixmap_t pixmap = XCB_NONE;
  if (property != nullptr && property->type == XCB_ATOM_PIXMAP && property->format == 32 &&
      xcb_get_property_value_length(property) >= 4) {
    std::memcpy(&pixmap, xcb_get_property_value(property), 4);
  }
  std::free(property);
  return pixmap;
}

// The pixmap's size; false when it is gone.
bool PixmapSize(xcb_connection_t* c, xcb_pixmap_t pixmap, int* width, int* height) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr);
  if (geometry == nullptr) return false;
  *width = geometry->width;
  *height = geometry->height;
  std::free(geometry);
  return true;
}

}  // namespace

bool ScreenSaverDaemonRuns() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  const xcb_atom_t name = ExistingAtom(c, kDaemonStatusAtom);
  if (name == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      c, xcb_get_property(c, 0, Root(), name, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
  const bool runs = property != nullptr && property->type != XCB_ATOM_NONE;
  std::free(property);
  return runs;
}

bool WaitForHostScreenshot(std::uint32_t window, int limitMs) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    if (ScreenshotPixmap(c, window) != XCB_NONE) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool ReadHostScreenshot(std::uint32_t window, unsigned char* bits, int pitch, int width,
                        int height) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0 || bits == nullptr || width <= 0 || height <= 0) return false;
  const xcb_pixmap_t pixmap = ScreenshotPixmap(c, window);
  if (pixmap == XCB_NONE) return false;

  ScreenRect host;
  int shotWidth = 0, shotHeight = 0;
  if (!WindowRootRect(window, &host) || !PixmapSize(c, pixmap, &shotWidth, &shotHeight))
    return false;
  // A host with a window on each monitor keeps a picture of each window's own size; one of the
  // root's size (or any other) holds the window's part at its place on the root.
  const bool windowsOwn = shotWidth == host.width && shotHeight == host.height;
  return GrabAreaScaled(pixmap, windowsOwn ? 0 : host.x, windowsOwn ? 0 : host.y, host.width,
                        host.height, bits, pitch, width, height);
}

bool ReadHostPicture(std::uint32_t window, bool waitForIt, unsigned char* bits, int pitch,
                     int width, int height) {
  // XScreenSaver's daemon stores its picture as it starts the saver, and the screen under its
  // window is blank by then. Other daemons store none, so none is waited for.
  constexpr int kWaitMs = 1000;
  return ReadHostScreenshot(window, bits, pitch, width, height) ||
         (waitForIt && ScreenSaverDaemonRuns() && WaitForHostScreenshot(window, kWaitMs) &&
          ReadHostScreenshot(window, bits, pitch, width, height)) ||
         GrabUnderWindow(window, bits, pitch, width, height);
}

}  // namespace qrx::x11
