// The real qrxlogo inside host windows, under a private Xvfb: it asks the window manager for
// nothing there; and host windows that misbehave: ids that name nothing it can draw in (no
// window, a pixmap, an input-only window), which are named and end with status 2, and hosts
// destroyed while the preview starts, opens or runs, which end it with status 0. Each ends at
// once, with nothing for the sanitizers.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "3d/3dObjs.h"
#include "Saver/TraceLines.h"
#include "tests/support/pictures.h"
#include "tests/e2e/harness/program_test.h"
#include "tests/support/root_requests.h"

namespace e2e {
namespace {

class HostWindowsE2E : public ProgramTest {};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

// Only our own top-level windows ask to be full screen and above; inside a host's window the
// program sends the window manager nothing, from its start to its end.
TEST_F(HostWindowsE2E, InsideAHostWindowNothingIsAskedOfTheWindowManager) {
  RootRequests root(Display());
  ASSERT_TRUE(root.Listening());
  const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool inDaemonsWindow;
    bool asks;
  } cases[] = {
      {"the full-screen saver", {"/s"}, false, true},
      {"/p", {"/p", std::to_string(host)}, false, false},
      {"-window-id", {"-window-id", HexId(host)}, false, false},
      {"-root in the daemon's window", {"-root"}, true, false},
      {"-root on the desktop", {"-root"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessOptions o = Options(c.args);
    if (c.inDaemonsWindow) o.env["XSCREENSAVER_WINDOW"] = HexId(host);
    root.Heard();
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    p->Signal(SIGTERM);
    ASSERT_TRUE(EndsWith(*p, "signal 15", kEndLimit));
    const std::vector<std::string> heard = root.Heard();
    if (c.asks)
      EXPECT_FALSE(heard.empty()) << "the listener heard nothing";
    else
      EXPECT_TRUE(heard.empty()) << "it asked:" << Joined(heard);
  }
}

// Run by hand with -root and no host's window, the program draws on the desktop as every hack
// does: in the root window, or in the virtual root a window manager names (__SWM_VROOT on a
// top-level window), below every other window; it ends by a signal, as in a host's window.
TEST_F(HostWindowsE2E, RootWithoutAHostsWindowDrawsOnTheDesktop) {
  constexpr uint32_t kDesktop = 0x2080C0;
  const int w = ScreenShape().width, h = ScreenShape().height;
  x_->PaintRoot(Image{w, h, std::vector<uint32_t>(size_t(w) * h, kDesktop)});
  // Another program's window, there before the saver: it stays in sight, over the logo.
  const XWindow other = x_->CreateHostWindow(20, 20, 100, 80, 0xFF0000);
  for (const bool virtualRoot : {false, true}) {
    SCOPED_TRACE(virtualRoot ? "a virtual root" : "the root");
    XWindow desktop = x_->Root();
    if (virtualRoot) {
      desktop = x_->CreateHostWindow(0, 0, w, h, kDesktop);
      x_->SetWindowProperty(desktop, "__SWM_VROOT", desktop);
    }
    auto p = Start({"-root"});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    std::vector<WindowInfo> children = x_->ViewableChildren(desktop);
    auto ours = std::find_if(children.begin(), children.end(), [&](const WindowInfo& c) {
      return c.id != other && c.width == w && c.height == h && c.x == 0 && c.y == 0;
    });
    ASSERT_NE(ours, children.end()) << "no window over the whole desktop";
    if (!virtualRoot) {
      // The logo grows out of the desktop's picture, which is gone once the opening is over:
      // the logo on the background colour, the other window still over it.
      Image shown;
      EXPECT_TRUE(WaitFor(
          [&] {
            constexpr int kStrip = 150;
            return x_->Grab(0, w - kStrip, 0, kStrip, h).Count(kDefaultGrey) ==
                   size_t(kStrip) * h;
          },
          kOpeningOver, milliseconds(200)))
          << "the strip right of the logo never showed the background alone";
      shown = x_->Grab();
      KeepPicture(shown, "root-desktop");
      EXPECT_EQ(shown.Count(0xFF0000), 100u * 80u) << "the other window is covered";
      EXPECT_GT(shown.Count(kDefaultGrey), size_t(w) * h / 4);
      EXPECT_GT(size_t(w) * h - shown.Count(kDefaultGrey) - shown.Count(0xFF0000),
                size_t(w) * h / 20)
          << "next to no logo";
    }
    EXPECT_FALSE(p->WaitExit(kQuiet));
    p->Signal(SIGTERM);
    EXPECT_TRUE(EndsWith(*p, "signal 15", kEndLimit));
    if (virtualRoot) x_->DestroyWindow(desktop);
  }
  x_->DestroyWindow(other);
}

// A daemon's window (XSCREENSAVER_WINDOW) whose desktop picture is stored only as the program
// reads it: the program waits a moment for it instead of opening from the blanked window.
TEST_F(HostWindowsE2E, ADaemonsPictureStoredLateIsWaitedFor) {
  constexpr uint32_t kDesktop = 0x30C030;
  constexpr int kW = 320, kH = 240;
  const XWindow host = x_->CreateHostWindow(40, 30, kW, kH, 0x000000);
  const XPixmap shot =
      x_->CreatePixmap(Image{kW, kH, std::vector<uint32_t>(size_t(kW) * kH, kDesktop)});
  // XScreenSaver's daemon, the one that stores its picture as it starts a saver, keeps its
  // status on the root while it runs.
  x_->SetIntegerProperty(x_->Root(), "_SCREENSAVER_STATUS", {254, 1798723596, 1});
  // Every frame is the opening's first: the picture unfaded, however late it shows.
  ProcessOptions o = AtTheOpeningsStart(Options({"-root"}));
  o.env["XSCREENSAVER_WINDOW"] = HexId(host);
  // The model's statistics are traced just before the picture is read.
  o.env["QT_LOGGING_RULES"] = "qrxlogo.*=true";
  program_ = StartWith(o);
  ASSERT_NE(program_, nullptr);
  ASSERT_TRUE(WaitForStderr(*program_, kModelStatisticsTrace, kStart, milliseconds(1)))
      << program_->Stderr();
  x_->SetPixmapProperty(host, "_SCREENSAVER_SCREENSHOT", shot);
  ASSERT_TRUE(WaitForFirstFrame(*program_)) << program_->Stderr();
  Image shown;
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = x_->Grab(host);
        return Near(shown.At(kW / 2, kH / 2), kDesktop) && Near(shown.At(2, 2), kDesktop) &&
               Near(shown.At(kW - 3, kH - 3), kDesktop);
      },
      kRepaint))
      << std::hex << "middle " << shown.At(kW / 2, kH / 2) << ", corner " << shown.At(2, 2);
  program_->Signal(SIGTERM);
  EXPECT_TRUE(EndsWith(*program_, "signal 15", kEndLimit));
  x_->FreePixmap(shot);
  x_->SetIntegerProperty(x_->Root(), "_SCREENSAVER_STATUS", {});
}

// A host that hands over an id naming nothing to draw in is told so: the id is named on stderr
// and the program ends at once with status 2, having made no window. A pixmap and an input-only
// window answer a geometry request, so they once passed for windows: the preview then drew into
// nothing and corrupted the heap when the id went away.
TEST_F(HostWindowsE2E, IdsOfNothingToDrawInAreNamedAndEndAtOnceWithoutAWindow) {
  const XPixmap pixmap =
      x_->CreatePixmap(Image{320, 240, std::vector<uint32_t>(320 * 240, 0x00FF00)});
  const XWindow inputOnly = x_->CreateInputOnlyWindow(40, 30, 320, 240);
  const XWindow gone = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  x_->DestroyWindow(gone);
  const struct {
    const char* what;
    std::vector<std::string> args;
    unsigned long id;
    const char* xscreensaverWindow;
  } cases[] = {
      {"a pixmap as /p", {"/p", std::to_string(pixmap)}, pixmap, nullptr},
      {"a pixmap as -window-id", {"-window-id", HexId(pixmap)}, pixmap, nullptr},
      {"an input-only window as /p", {"/p", std::to_string(inputOnly)}, inputOnly, nullptr},
      {"an input-only window as -window-id", {"-window-id", HexId(inputOnly)}, inputOnly, nullptr},
      {"a window gone as -window-id", {"-window-id", HexId(gone)}, gone, nullptr},
      {"a window gone as /p, read as atol does",
       {"/p", std::to_string(gone) + "abc"}, gone, nullptr},
      {"a window gone as XSCREENSAVER_WINDOW", {"-root"}, gone, "gone"},
      {"an id beyond X's 29 bits", {"-window-id", "0xFFFFFFFF"}, 0xFFFFFFFFul, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessOptions o = Options(c.args);
    if (c.xscreensaverWindow) o.env["XSCREENSAVER_WINDOW"] = HexId(c.id);
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(EndsWith(*p, "exit 2", kStart));
    char named[64];
    std::snprintf(named, sizeof named, "0x%lx (%lu)", c.id, c.id);
    EXPECT_NE(p->Stderr().find(named), std::string::npos) << p->Stderr();
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
    EXPECT_TRUE(x_->ViewableChildren(inputOnly).empty());
  }
  x_->FreePixmap(pixmap);
  x_->DestroyWindow(inputOnly);
}

// The host goes at different moments of the preview's life; each ends it at once, with status 0:
// the id named a window when the program took it.
TEST_F(HostWindowsE2E, VanishingHostEndsThePreview) {
  const struct {
    const char* what;
    const char* waitFor;  // on stderr, before the host goes
    milliseconds delay;
  } cases[] = {
      // The model is read once the device for the window has been made.
      {"while the preview starts", "Model statistics", milliseconds(0)},
      {"at the first frame", kFirstFrameTrace, milliseconds(0)},
      {"during the opening", kFirstFrameTrace, milliseconds(1500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
    ProcessOptions o = Options({"-window-id", HexId(host)});
    o.env["QT_LOGGING_RULES"] = "qrxlogo.*=true";
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(WaitForStderr(*p, c.waitFor, kStart, milliseconds(1))) << p->Stderr();
    std::this_thread::sleep_for(c.delay);
    x_->DestroyWindow(host);
    // While it starts, the program first finishes setting up the device it was making.
    ASSERT_TRUE(EndsWith(*p, "exit 0", c.waitFor == kFirstFrameTrace ? kHostGoneLimit : kStart));
  }
}

}  // namespace
}  // namespace e2e
