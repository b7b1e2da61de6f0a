/*
 * Draws the rectangles into an off-screen pixmap and makes it the root window's background, over a
 * connection of its own.
 */
#include "root_pattern.h"

#include <X11/Xlib.h>

namespace e2e {

bool PaintRoot(const std::string& display, int width, int height,
               const std::vector<SolidRect>& rects) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  const Pixmap picture =
      XCreatePixmap(d, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                    static_cast<unsigned>(DefaultDepth(d, screen)));
  const GC gc = XCreateGC(d, picture, 0, nullptr);
  // Later rectangles cover earlier ones; together they must fill the picture, as a new pixmap's
  // contents are undefined.
  for (const SolidRect& r : rects) {
    XSetForeground(d, gc, r.rgb);
    XFillRectangle(d, picture, gc, r.x, r.y, static_cast<unsigned>(r.width),
                   static_cast<unsigned>(r.height));
  }
  // The server keeps the background picture after the pixmap id is freed.
  XSetWindowBackgroundPixmap(d, root, picture);
  // Setting the background repaints nothing by itself; this clear makes it show.
  XClearWindow(d, root);
  XFreeGC(d, gc);
  XFreePixmap(d, picture);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

}  // namespace e2e
