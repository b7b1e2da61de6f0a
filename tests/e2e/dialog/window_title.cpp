/*
 * Opens its own connection for a single read of a window's UTF-8 title, then closes it, so calls
 * share no state.
 */
#include "window_title.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace e2e {

std::string WindowTitle(const std::string& display, unsigned long window) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return {};
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so 256 reads at most 1024 bytes of the title.
  if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 256, False,
                         XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (format == 8) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  XCloseDisplay(dpy);
  return title;
}

}  // namespace e2e
