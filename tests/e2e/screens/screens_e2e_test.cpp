// The real qrxlogo on the screens it meets: a host's screenshot as the opening's picture, two
// monitors with the primary on either side, fractional scales, a Wayland session.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/weston.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"
#include "tests/e2e/screens/screen_pictures.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// Starting includes loading Qt and Mesa on a shared 2-core machine.
constexpr milliseconds kStartTimeout(15000);
// The program's clocks stand still at the opening's start, so every frame is its first frame,
// however late the window reaches the screen on a busy machine.
constexpr milliseconds kFirstFrames(5000);
constexpr const char* kFirstFrameLine = "First frame presented";

ProcessOptions AtTheOpeningsStart(ProcessOptions o) {
  o.env["QT_LOGGING_RULES"] = "qrxlogo.Saver=true";
  o.env["QRXLOGO_FAKE_TIME"] = "2026-12-15T15:30:00";
  o.env["QRXLOGO_FAKE_CLOCK_FROZEN"] = "1";
  return o;
}

std::string Hex(XWindow window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// Grabs the window from the first presented frame on until its picture passes the check.
bool FirstFramesShow(XClient& x, ChildProcess& p, XWindow window,
                     const std::function<bool(const Image&, std::string*)>& check,
                     const std::string& pictureName, std::string* why) {
  if (!WaitFor([&] { return p.Stderr().find(kFirstFrameLine) != std::string::npos; }, kStartTimeout,
               milliseconds(1))) {
    *why = "no frame presented; stderr:\n" + p.Stderr();
    return false;
  }
  Image shown;
  const bool ok = WaitFor(
      [&] {
        shown = x.Grab(window);
        return check(shown, why);
      },
      kFirstFrames, milliseconds(1));
  KeepPicture(shown, pictureName);
  return ok;
}

// A host that blanked the screen (here: a plain blue root) after saving the desktop as a pixmap
// on its window: the opening starts from the part of that pixmap under the window, not from the
// screen.
TEST(HostScreenshot, OpeningStartsFromThePartUnderTheHostWindow) {
  std::string why;
  auto server = XvfbServer::Start(1280, 1024, &why);
  if (!server) GTEST_SKIP() << "needs Xvfb: " << why;
  auto x = XClient::Open(server->DisplayName(), &why);
  ASSERT_NE(x, nullptr) << why;
  x->PaintRoot(Image{1, 1, {0x000040}});
  const Image desktop = Pattern(1280, 1024);
  const XPixmap shot = x->CreatePixmap(desktop);

  const struct {
    const char* name;
    int x, y, width, height;
    std::vector<std::string> args;  // the host window's id is appended
  } cases[] = {
      {"preview", 200, 100, 640, 480, {"/p"}},
      {"-window-id over the whole screen", 0, 0, 1280, 1024, {"-window-id"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const XWindow host = x->CreateHostWindow(c.x, c.y, c.width, c.height, 0x000000);
    x->SetPixmapProperty(host, "_SCREENSAVER_SCREENSHOT", shot);
    Sandbox sandbox;
    std::vector<std::string> args = c.args;
    args.push_back(args[0] == "/p" ? std::to_string(host) : Hex(host));
    const ProcessOptions o =
        AtTheOpeningsStart(sandbox.Program(QRXLOGO_PATH, args, server->DisplayName()));
    auto p = ChildProcess::Start(o, &why);
    ASSERT_NE(p, nullptr) << why;
    EXPECT_TRUE(FirstFramesShow(
        *x, *p, host,
        [&](const Image& shown, std::string* mismatch) {
          return ShowsPatternPart(shown, desktop, c.x, c.y, mismatch);
        },
        std::string("host-screenshot-") + (args[0] == "/p" ? "preview" : "window-id"), &why))
        << why;
    x->DestroyWindow(host);
    EXPECT_TRUE(p->WaitExit(milliseconds(15000)));
  }
}

// ---- Two monitors ---------------------------------------------------------------------------

constexpr uint32_t kDefaultGrey = 0x666666;
constexpr int kMonitorW = 1280;
constexpr int kMonitorH = 1024;

struct Layout {
  const char* name;
  std::vector<std::string> monitors;
  int primaryX, otherX;
};
const Layout kLayouts[] = {
    {"primary on the right", {"L 1280x1024+0+0", "*R 1280x1024+1280+0"}, 1280, 0},
    {"primary on the left", {"*L 1280x1024+0+0", "R 1280x1024+1280+0"}, 0, 1280},
};

class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = XvfbServer::Start(2 * kMonitorW, kMonitorH, &why);
    if (!server_) GTEST_SKIP() << "needs Xvfb: " << why;
    x_ = XClient::Open(server_->DisplayName(), &why);
    ASSERT_NE(x_, nullptr) << why;
    x_->PaintRoot(desktop_);
  }

  void UseLayout(const Layout& layout) {
    std::string why;
    ASSERT_TRUE(server_->SetMonitors(layout.monitors, &why)) << why;
  }

  ProcessOptions Saver(bool frozen) const {
    ProcessOptions o = sandbox_.Program(QRXLOGO_PATH, {"/s"}, server_->DisplayName());
    return frozen ? AtTheOpeningsStart(o) : o;
  }

  // The saver's window over the primary and the cover over the other monitor, both shown.
  bool WaitForWindows(ChildProcess& p, const Layout& layout) {
    return WaitFor(
        [&] {
          bool saver = false, cover = false;
          for (const WindowInfo& w : x_->WindowsOfPid(p.Pid())) {
            if (!w.viewable || w.y != 0 || w.width != kMonitorW || w.height != kMonitorH) continue;
            saver |= w.x == layout.primaryX;
            cover |= w.x == layout.otherX;
          }
          return saver && cover;
        },
        kStartTimeout);
  }

  bool OtherMonitorIsGrey(const Layout& layout) {
    return x_->Grab(0, layout.otherX, 0, kMonitorW, kMonitorH).Count(kDefaultGrey) ==
           size_t(kMonitorW) * kMonitorH;
  }

  std::unique_ptr<ChildProcess> Start(const Layout& layout, bool frozen) {
    std::string why;
    auto p = ChildProcess::Start(Saver(frozen), &why);
    EXPECT_NE(p, nullptr) << why;
    if (p && !WaitForWindows(*p, layout)) {
      ADD_FAILURE() << "no saver and cover windows; stderr:\n" << p->Stderr();
      return nullptr;
    }
    return p;
  }

  const Image desktop_ = Pattern(2 * kMonitorW, kMonitorH);
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
};

// The opening starts from the primary monitor's picture, wherever that monitor lies; the other
// monitor shows the background colour.
TEST_F(TwoMonitors, OpeningStartsFromThePrimarysPictureAndTheOtherIsCovered) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    UseLayout(layout);
    auto p = Start(layout, true);
    ASSERT_NE(p, nullptr);
    std::string why;
    const XWindow root = x_->Root();
    const std::string side = layout.primaryX == 0 ? "left" : "right";
    EXPECT_TRUE(FirstFramesShow(
        *x_, *p, root,
        [&](const Image& shown, std::string* mismatch) {
          return ShowsPatternPart(Crop(shown, layout.primaryX, 0, kMonitorW, kMonitorH), desktop_,
                                  layout.primaryX, 0, mismatch);
        },
        "two-monitors-first-frame-primary-" + side, &why))
        << why;
    EXPECT_TRUE(OtherMonitorIsGrey(layout));
    p->Terminate();
    EXPECT_TRUE(p->WaitExit(milliseconds(3000)));
  }
}

// After the opening the logo stands on the primary monitor; the other stays in the background
// colour.
TEST_F(TwoMonitors, LogoIsOnThePrimaryAfterTheOpening) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    UseLayout(layout);
    auto p = Start(layout, false);
    ASSERT_NE(p, nullptr);
    // Strips beside the logo on the primary turn to the background once the opening is over.
    constexpr int kStrip = 150;
    EXPECT_TRUE(WaitFor(
        [&] {
          return x_->Grab(0, layout.primaryX, 0, kStrip, kMonitorH).Count(kDefaultGrey) ==
                     size_t(kStrip) * kMonitorH &&
                 x_->Grab(0, layout.primaryX + kMonitorW - kStrip, 0, kStrip, kMonitorH)
                         .Count(kDefaultGrey) == size_t(kStrip) * kMonitorH;
        },
        milliseconds(25000), milliseconds(200)));
    const Image middle =
        x_->Grab(0, layout.primaryX + kMonitorW / 2 - 200, kMonitorH / 2 - 200, 400, 400);
    EXPECT_LT(middle.Count(kDefaultGrey), size_t(400) * 400 * 9 / 10) << "no logo";
    EXPECT_TRUE(OtherMonitorIsGrey(layout));
    KeepPicture(x_->Grab(), std::string("two-monitors-running-primary-") +
                                (layout.primaryX == 0 ? "left" : "right"));
    p->Terminate();
    EXPECT_TRUE(p->WaitExit(milliseconds(3000)));
  }
}

// Input on the covered monitor ends the saver by the saver's own rules: the pointer's first
// place there only counts as where it is, a move of one pixel or a click ends it.
TEST_F(TwoMonitors, InputOnTheOtherMonitorEndsTheSaver) {
  const Layout& layout = kLayouts[0];
  UseLayout(layout);
  ASSERT_TRUE(sandbox_.WriteConfigFile("Veltran/Screen Saver QRX Logo/qrxlogo.ini",
                                       "[Options]\nEndWithEffect=0\n"));
  const int ox = layout.otherX + 300, oy = 300;
  const struct {
    const char* name;
    int startX, startY;  // where the pointer is as the saver starts
    std::function<void(XClient&)> input;
  } cases[] = {
      {"one-pixel move there", ox, oy, [&](XClient& x) { x.MoveBy(1, 0); }},
      {"click there", ox, oy, [](XClient& x) { x.Click(1); }},
      {"from the primary over to it", layout.primaryX + 300, oy,
       [&](XClient& x) { x.MoveTo(ox, oy); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    x_->MoveTo(c.startX, c.startY);
    auto p = Start(layout, false);
    ASSERT_NE(p, nullptr);
    // The windows appearing under the pointer, and the pointer staying put, end nothing.
    x_->MoveTo(c.startX, c.startY);
    EXPECT_FALSE(p->WaitExit(milliseconds(1000))) << "ended without input";
    c.input(*x_);
    ASSERT_TRUE(p->WaitExit(milliseconds(1500))) << "did not end";
    EXPECT_EQ(p->ExitCode(), 0);
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
  }
}

// ---- Fractional scales -----------------------------------------------------------------------

// At a scale where logical sizes times the factor miss the screen by a pixel, the window still
// covers exactly the screen and the opening starts from the whole desktop, its edge rows and
// columns included (the pattern's one-pixel frame).
TEST(FractionalScale, WindowCoversTheScreenExactlyAndTheOpeningShowsItsEdges) {
  std::string why;
  auto server = XvfbServer::Start(1280, 1024, &why);
  if (!server) GTEST_SKIP() << "needs Xvfb: " << why;
  auto x = XClient::Open(server->DisplayName(), &why);
  ASSERT_NE(x, nullptr) << why;
  const Image desktop = Pattern(1280, 1024);
  x->PaintRoot(desktop);
  for (const char* scale : {"1.5", "1.75"}) {
    SCOPED_TRACE(scale);
    Sandbox sandbox;
    ProcessOptions o =
        AtTheOpeningsStart(sandbox.Program(QRXLOGO_PATH, {"/s"}, server->DisplayName()));
    o.env["QT_SCALE_FACTOR"] = scale;
    auto p = ChildProcess::Start(o, &why);
    ASSERT_NE(p, nullptr) << why;
    WindowInfo window;
    const bool found = WaitFor(
        [&] {
          for (const WindowInfo& w : x->WindowsOfPid(p->Pid()))
            if (w.viewable && w.width > 640) {
              window = w;
              return true;
            }
          return false;
        },
        kStartTimeout);
    ASSERT_TRUE(found) << p->Stderr();
    EXPECT_TRUE(WaitFor(
        [&] {
          x->Info(window.id, &window);
          return window.x == 0 && window.y == 0 && window.width == 1280 && window.height == 1024;
        },
        milliseconds(3000)))
        << window.x << "," << window.y << " " << window.width << "x" << window.height;
    EXPECT_TRUE(FirstFramesShow(
        *x, *p, x->Root(),
        [&](const Image& shown, std::string* mismatch) {
          return ShowsPatternPart(shown, desktop, 0, 0, mismatch);
        },
        std::string("scale-") + scale + "-first-frame", &why))
        << why;
    p->Terminate();
    EXPECT_TRUE(p->WaitExit(milliseconds(3000)));
  }
}

// ---- A Wayland session ----------------------------------------------------------------------

// What a Wayland desktop gives a program: WAYLAND_DISPLAY and XDG_SESSION_TYPE, XWayland's DISPLAY,
// and no QT_QPA_PLATFORM, so Qt would pick its Wayland plugin unless told otherwise.
ProcessOptions InWaylandSession(ProcessOptions o, const WestonServer& weston) {
  o.env.erase("QT_QPA_PLATFORM");
  o.unset = {"QT_QPA_PLATFORM", "QRXLOGO_FORCE_D3D_FAILURE"};
  o.env["WAYLAND_DISPLAY"] = weston.WaylandDisplay();
  o.env["XDG_SESSION_TYPE"] = "wayland";
  return o;
}

// Every pixel of weston's own picture of its screen is the colour: nothing of the compositor's
// (panel, background) shows beside the saver.
bool CompositorShowsOnly(const WestonServer& weston, const std::string& dir, uint32_t rgb,
                         std::string* why) {
  const std::string path = weston.Screenshot(dir);
  const QImage shot(QString::fromStdString(path));
  if (shot.isNull()) {
    *why = "no screenshot from weston";
    return false;
  }
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != rgb) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d, %d: %06X", x, y, shot.pixel(x, y) & 0xFFFFFF);
        *why = text;
        return false;
      }
  return true;
}

// /s goes through XWayland, covers the whole screen (the compositor's panel included), has no
// desktop picture to start from (XWayland's root shows no other client) and ends on input.
TEST(WaylandSession, SaverCoversTheWholeScreenThroughXWaylandAndEndsOnInput) {
  Sandbox sandbox;
  std::string why;
  auto weston = WestonServer::Start(1280, 1024, sandbox.Env().at("XDG_RUNTIME_DIR"), &why);
  if (!weston) GTEST_SKIP() << "needs weston with XWayland: " << why;
  auto x = XClient::Open(weston->DisplayName(), &why);
  ASSERT_NE(x, nullptr) << why;
  ASSERT_TRUE(sandbox.WriteConfigFile("Veltran/Screen Saver QRX Logo/qrxlogo.ini",
                                      "[Options]\nEndWithEffect=0\n"));
  x->MoveTo(640, 512);
  const ProcessOptions o = InWaylandSession(
      AtTheOpeningsStart(sandbox.Program(QRXLOGO_PATH, {"/s"}, weston->DisplayName())), *weston);
  auto p = ChildProcess::Start(o, &why);
  ASSERT_NE(p, nullptr) << why;
  ASSERT_TRUE(WaitFor([&] { return p->Stderr().find(kFirstFrameLine) != std::string::npos; },
                      kStartTimeout))
      << p->Stderr();
  // The frozen opening without a desktop picture: the background colour and a logo not yet
  // faded in.
  EXPECT_TRUE(WaitFor([&] { return CompositorShowsOnly(*weston, sandbox.Home(), 0x666666, &why); },
                      milliseconds(10000), milliseconds(200)))
      << why;
  if (const char* keep = std::getenv("QRX_E2E_PICTURES"))
    std::system(
        ("cp " + weston->Screenshot(sandbox.Home()) + " " + keep + "/wayland-session-weston.png")
            .c_str());
  // weston's headless seat has no keyboard, so the input is the pointer's: staying put ends
  // nothing, a move of one pixel ends the saver.
  x->MoveTo(640, 512);
  EXPECT_FALSE(p->WaitExit(milliseconds(1000)));
  x->MoveBy(1, 0);
  ASSERT_TRUE(p->WaitExit(milliseconds(1500)));
  EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
}

// A Wayland session without XWayland: the program says there is no X display and fails, as it
// does with no display at all.
TEST(WaylandSession, WithoutXItSaysSoAndFails) {
  Sandbox sandbox;
  std::string why;
  auto weston = WestonServer::Start(640, 480, sandbox.Env().at("XDG_RUNTIME_DIR"), &why);
  if (!weston) GTEST_SKIP() << "needs weston: " << why;
  ProcessOptions o =
      InWaylandSession(sandbox.Program(QRXLOGO_PATH, {"/s"}, weston->DisplayName()), *weston);
  o.env.erase("DISPLAY");
  o.unset.push_back("DISPLAY");
  const RunResult r = RunProgram(o, kStartTimeout);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
