// The desktop's own window, which a hack run on the root draws in: the root, or the virtual root
// a top-level window names in __SWM_VROOT (a window, format 32); a value of another type, or
// one on a window below the top level, names none.
#include <gtest/gtest.h>

#include "platform/x11/windows.h"
#include "tests/platform/x11/x11_fixture.h"

namespace {

TEST(DesktopWindow, TheRootElseTheVirtualRootATopLevelWindowNames) {
  REQUIRE_X();
  e2e::XClient& x = *x11test::X();
  const e2e::XWindow root = x.Root();
  const e2e::XWindow ordinary = x.CreateHostWindow(10, 10, 100, 100, 0x000000);
  const e2e::XWindow vroot = x.CreateHostWindow(0, 0, 400, 300, 0x000000);
  const e2e::XWindow inner = x.CreateHostWindow(0, 0, 50, 50, 0x000000);
  EXPECT_EQ(qrx::x11::DesktopWindow(), root);

  x.SetIntegerProperty(vroot, "__SWM_VROOT", {static_cast<long>(vroot)});
  EXPECT_EQ(qrx::x11::DesktopWindow(), root) << "an INTEGER is no window";
  x.SetIntegerProperty(vroot, "__SWM_VROOT", {});

  x.SetWindowProperty(vroot, "__SWM_VROOT", vroot);
  EXPECT_EQ(qrx::x11::DesktopWindow(), vroot);
  x.SetWindowProperty(vroot, "__SWM_VROOT", 0);
  EXPECT_EQ(qrx::x11::DesktopWindow(), root);

  // What a window manager names may be another window than the one that carries it.
  x.SetWindowProperty(ordinary, "__SWM_VROOT", inner);
  EXPECT_EQ(qrx::x11::DesktopWindow(), inner);
  x.SetWindowProperty(ordinary, "__SWM_VROOT", 0);

  for (e2e::XWindow w : {ordinary, vroot, inner}) x.DestroyWindow(w);
  EXPECT_EQ(qrx::x11::DesktopWindow(), root);
}

}  // namespace
