// The real qrxlogo on the screens it meets: a host's screenshot as the opening's picture, two
// monitors with the primary on either side, a host window with no picture on either of them,
// fractional scales, a Wayland session.
#include <QImage>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/e2e/harness/program_test.h"
#include "tests/support/pictures.h"

namespace e2e {
namespace {

// Grabs the window from the first presented frame on until its picture passes the check.
bool FirstFramesShow(XClient& x, ChildProcess& p, XWindow window,
                     const std::function<bool(const Image&, std::string*)>& check,
                     const std::string& pictureName, std::string* why) {
  if (!WaitForFirstFrame(p, kStart, milliseconds(1))) {
    *why = "no frame presented; stderr:\n" + p.Stderr();
    return false;
  }
  Image shown;
  const bool ok = WaitFor(
      [&] {
        shown = x.Grab(window);
        return check(shown, why);
      },
      kRepaint, milliseconds(1));
  KeepPicture(shown, pictureName);
  return ok;
}

// Each test paints the root of a server of its own.
class HostScreenshot : public ProgramTest {
 protected:
  HostScreenshot() : ProgramTest({1280, 1024}, ServerKind::kTestXvfb) {}
};

// A host that blanked the screen (here: a plain blue root) after saving the desktop as a pixmap
// on its window: the opening starts from the part of that pixmap under the window, not from the
// screen.
TEST_F(HostScreenshot, OpeningStartsFromThePartUnderTheHostWindow) {
  std::string why;
  x_->PaintRoot(Image{1, 1, {0x000040}});
  const Image desktop = Pattern(1280, 1024);
  const XPixmap shot = x_->CreatePixmap(desktop);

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
    const XWindow host = x_->CreateHostWindow(c.x, c.y, c.width, c.height, 0x000000);
    x_->SetPixmapProperty(host, "_SCREENSAVER_SCREENSHOT", shot);
    std::vector<std::string> args = c.args;
    args.push_back(args[0] == "/p" ? std::to_string(host) : HexId(host));
    auto p = StartWith(AtTheOpeningsStart(Options(args)));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(FirstFramesShow(
        *x_, *p, host,
        [&](const Image& shown, std::string* mismatch) {
          return ShowsPatternPart(shown, desktop, c.x, c.y, mismatch);
        },
        std::string("host-screenshot-") + (args[0] == "/p" ? "preview" : "window-id"), &why))
        << why;
    x_->DestroyWindow(host);
    EXPECT_TRUE(p->WaitExit(kWindow));
  }
}

// ---- Two monitors ---------------------------------------------------------------------------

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

// Each test lays out the monitors of a server of its own.
class TwoMonitors : public ProgramTest {
 protected:
  TwoMonitors() : ProgramTest({2 * kMonitorW, kMonitorH}, ServerKind::kTestXvfb) {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (x_) x_->PaintRoot(desktop_);
  }

  void UseLayout(const Layout& layout) {
    std::string why;
    ASSERT_TRUE(Server().SetMonitors(layout.monitors, &why)) << why;
  }

  ProcessOptions Saver(bool frozen) const {
    const ProcessOptions o = Options({"/s"});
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
        kStart);
  }

  bool OtherMonitorIsGrey(const Layout& layout) {
    return x_->Grab(0, layout.otherX, 0, kMonitorW, kMonitorH).Count(kDefaultGrey) ==
           size_t(kMonitorW) * kMonitorH;
  }

  std::unique_ptr<ChildProcess> StartOn(const Layout& layout, bool frozen) {
    auto p = StartWith(Saver(frozen));
    if (p && !WaitForWindows(*p, layout)) {
      ADD_FAILURE() << "no saver and cover windows; stderr:\n" << p->Stderr();
      return nullptr;
    }
    return p;
  }

  const Image desktop_ = Pattern(2 * kMonitorW, kMonitorH);
};

// The opening starts from the primary monitor's picture, wherever that monitor lies; the other
// monitor shows the background colour.
TEST_F(TwoMonitors, OpeningStartsFromThePrimarysPictureAndTheOtherIsCovered) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    UseLayout(layout);
    auto p = StartOn(layout, true);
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
    EXPECT_TRUE(p->WaitExit(kExit));
  }
}

// After the opening the logo stands on the primary monitor; the other stays in the background
// colour.
TEST_F(TwoMonitors, LogoIsOnThePrimaryAfterTheOpening) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    UseLayout(layout);
    auto p = StartOn(layout, false);
    ASSERT_NE(p, nullptr);
    // Strips beside the logo on the primary turn to the background once the opening is over.
    EXPECT_TRUE(WaitForBackgroundBesideTheLogo(kDefaultGrey, layout.primaryX, 0, kMonitorW,
                                               kMonitorH, 150));
    const Image middle =
        x_->Grab(0, layout.primaryX + kMonitorW / 2 - 200, kMonitorH / 2 - 200, 400, 400);
    EXPECT_LT(middle.Count(kDefaultGrey), size_t(400) * 400 * 9 / 10) << "no logo";
    EXPECT_TRUE(OtherMonitorIsGrey(layout));
    KeepPicture(x_->Grab(), std::string("two-monitors-running-primary-") +
                                (layout.primaryX == 0 ? "left" : "right"));
    p->Terminate();
    EXPECT_TRUE(p->WaitExit(kExit));
  }
}

// Input on the covered monitor ends the saver by the saver's own rules: the pointer's first
// place there only counts as where it is, a move of one pixel or a click ends it.
TEST_F(TwoMonitors, InputOnTheOtherMonitorEndsTheSaver) {
  const Layout& layout = kLayouts[0];
  UseLayout(layout);
  StoreOptions("EndWithEffect=0\n");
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
    auto p = StartOn(layout, false);
    ASSERT_NE(p, nullptr);
    // The windows appearing under the pointer, and the pointer staying put, end nothing.
    x_->MoveTo(c.startX, c.startY);
    EXPECT_FALSE(p->WaitExit(kQuiet)) << "ended without input";
    c.input(*x_);
    ASSERT_TRUE(p->WaitExit(kEndLimit)) << "did not end";
    EXPECT_EQ(p->ExitCode(), 0);
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
  }
}

// A host window that carries no picture (a host that did not blank the screen and saved nothing)
// on the monitor that is not the primary, or across both: the opening starts from what the screen
// shows where the host window lies, not from the primary monitor.
TEST_F(TwoMonitors, HostWindowWithoutAPictureOpensFromWhatLiesUnderIt) {
  UseLayout(kLayouts[1]);  // the primary on the left
  const struct {
    const char* name;
    int x, y, width, height;
    std::vector<std::string> args;  // the host window's id is appended
  } cases[] = {
      {"-window-id on the other monitor", 1280 + 100, 100, 800, 600, {"-window-id"}},
      {"/p across both monitors", 1000, 200, 600, 400, {"/p"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    x_->PaintRoot(desktop_);
    const XWindow host = x_->CreateSeeThroughWindow(c.x, c.y, c.width, c.height);
    std::vector<std::string> args = c.args;
    args.push_back(args[0] == "/p" ? std::to_string(host) : HexId(host));
    auto p = StartWith(AtTheOpeningsStart(Options(args)));
    ASSERT_NE(p, nullptr);
    // The picture is taken before the first frame. Then the desktop goes, and with it what the
    // windows there kept of it, so only the program's frames can show it again.
    ASSERT_TRUE(WaitForFirstFrame(*p, kStart, milliseconds(1))) << p->Stderr();
    x_->PaintRoot(Image{1, 1, {0x000040}});
    x_->Remap(host);
    std::string why;
    EXPECT_TRUE(FirstFramesShow(
        *x_, *p, host,
        [&](const Image& shown, std::string* mismatch) {
          return ShowsPatternPart(shown, desktop_, c.x, c.y, mismatch);
        },
        std::string("two-monitors-host-without-picture-") +
            (args[0] == "/p" ? "preview" : "window-id"),
        &why))
        << why;
    x_->DestroyWindow(host);
    EXPECT_TRUE(p->WaitExit(kWindow));
  }
}

// ---- Fractional scales -----------------------------------------------------------------------

// At a scale where logical sizes times the factor miss the screen by a pixel, the window still
// covers exactly the screen and the opening starts from the whole desktop, its edge rows and
// columns included (the pattern's one-pixel frame).
class FractionalScale : public ProgramTest {
 protected:
  FractionalScale() : ProgramTest({1280, 1024}, ServerKind::kTestXvfb) {}
};

TEST_F(FractionalScale, WindowCoversTheScreenExactlyAndTheOpeningShowsItsEdges) {
  std::string why;
  const Image desktop = Pattern(1280, 1024);
  x_->PaintRoot(desktop);
  for (const char* scale : {"1.5", "1.75"}) {
    SCOPED_TRACE(scale);
    ProcessOptions o = AtTheOpeningsStart(Options({"/s"}));
    o.env["QT_SCALE_FACTOR"] = scale;
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    WindowInfo window;
    const bool found = WaitFor(
        [&] {
          for (const WindowInfo& w : x_->WindowsOfPid(p->Pid()))
            if (w.viewable && w.width > 640) {
              window = w;
              return true;
            }
          return false;
        },
        kStart);
    ASSERT_TRUE(found) << p->Stderr();
    EXPECT_TRUE(WaitFor(
        [&] {
          x_->Info(window.id, &window);
          return window.x == 0 && window.y == 0 && window.width == 1280 && window.height == 1024;
        },
        kRepaint))
        << window.x << "," << window.y << " " << window.width << "x" << window.height;
    EXPECT_TRUE(FirstFramesShow(
        *x_, *p, x_->Root(),
        [&](const Image& shown, std::string* mismatch) {
          return ShowsPatternPart(shown, desktop, 0, 0, mismatch);
        },
        std::string("scale-") + scale + "-first-frame", &why))
        << why;
    p->Terminate();
    EXPECT_TRUE(p->WaitExit(kExit));
  }
}

// ---- A Wayland session ----------------------------------------------------------------------

// What a Wayland desktop gives a program: WAYLAND_DISPLAY and XDG_SESSION_TYPE, XWayland's DISPLAY,
// and no QT_QPA_PLATFORM, so Qt would pick its Wayland plugin unless told otherwise.
class WaylandSession : public ProgramTest {
 protected:
  WaylandSession() : ProgramTest({1280, 1024}, ServerKind::kWeston) {}
};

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

// Asked for X (QT_QPA_PLATFORM=xcb), /s goes through XWayland, covers the whole screen (the
// compositor's panel included), has no desktop picture to start from (XWayland's root shows no
// other client) and ends on input.
TEST_F(WaylandSession, SaverCoversTheWholeScreenThroughXWaylandAndEndsOnInput) {
  std::string why;
  StoreOptions("EndWithEffect=0\n");
  x_->MoveTo(640, 512);
  ProcessOptions o = AtTheOpeningsStart(Options({"/s"}));
  o.env["QT_QPA_PLATFORM"] = "xcb";
  auto p = StartWith(o);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitForFirstFrame(*p, kStart, milliseconds(10))) << p->Stderr();
  // The frozen opening without a desktop picture: the background colour and a logo not yet
  // faded in.
  EXPECT_TRUE(
      WaitFor([&] { return CompositorShowsOnly(Weston(), sandbox_.Home(), kDefaultGrey, &why); },
              kWindow, milliseconds(200)))
      << why;
  if (const char* keep = std::getenv("QRX_E2E_PICTURES"))
    std::system(
        ("cp " + Weston().Screenshot(sandbox_.Home()) + " " + keep + "/wayland-session-weston.png")
            .c_str());
  // weston's headless seat has no keyboard, so the input is the pointer's: staying put ends
  // nothing, a move of one pixel ends the saver.
  x_->MoveTo(640, 512);
  EXPECT_FALSE(p->WaitExit(kQuiet));
  x_->MoveBy(1, 0);
  ASSERT_TRUE(p->WaitExit(kEndLimit));
  EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
}

// A Wayland session without XWayland, asked for X: the program says there is no X display and
// fails, as it does with no display at all.
TEST_F(WaylandSession, WithoutXItSaysSoAndFails) {
  ProcessOptions o = Options({"/s"});
  o.env["QT_QPA_PLATFORM"] = "xcb";
  o.env.erase("DISPLAY");
  o.unset.push_back("DISPLAY");
  const RunResult r = RunProgram(o, kStart);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
