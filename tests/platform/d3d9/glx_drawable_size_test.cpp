// The program's XGetGeometry (the stand-in Mesa's software GLX calls for a window's size): a
// window another client has destroyed answers an empty size instead of leaving the caller's
// variables as they were (Mesa reads them unchecked); a live window answers as Xlib does.
#include <gtest/gtest.h>

#include "platform/d3d9/gl/driver_workarounds.h"
// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

struct Geometry {
  Status status = 0;
  Window root = 77;
  int x = 77, y = 77;
  unsigned width = 0xDEAD, height = 0xDEAD, border = 77, depth = 77;
};

Geometry Query(Display* dpy, Drawable drawable) {
  Geometry g;
  g.status =
      XGetGeometry(dpy, drawable, &g.root, &g.x, &g.y, &g.width, &g.height, &g.border, &g.depth);
  return g;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The link kept the stand-in: this executable, like the program (whose own check runs at start),
// uses it, not Xlib's.
TEST(DrawableSize, TheProcessUsesTheStandIn) {
  EXPECT_TRUE(qrx::gl::DrawableSizeStandInKept());
}

TEST(DrawableSize, WindowDestroyedByAnotherClientHasAnEmptySize) {
  Display* mine = XOpenDisplay(nullptr);
  Display* host = XOpenDisplay(nullptr);
  if (!mine || !host) GTEST_SKIP() << "needs an X display";
  XSetErrorHandler(IgnoreXError);
  const Window window =
      XCreateSimpleWindow(host, DefaultRootWindow(host), 10, 20, 160, 120, 0, 0, 0);
  XSync(host, False);

  const Geometry live = Query(mine, window);
  EXPECT_NE(live.status, 0);
  EXPECT_EQ(live.width, 160u);
  EXPECT_EQ(live.height, 120u);
  EXPECT_EQ(live.x, 10);

  XDestroyWindow(host, window);
  XSync(host, False);
  const Geometry gone = Query(mine, window);
  EXPECT_EQ(gone.status, 0);
  EXPECT_EQ(gone.width, 0u);
  EXPECT_EQ(gone.height, 0u);
  EXPECT_EQ(gone.x, 0);
  EXPECT_EQ(gone.y, 0);
  XCloseDisplay(host);
  XCloseDisplay(mine);
}

}  // namespace
