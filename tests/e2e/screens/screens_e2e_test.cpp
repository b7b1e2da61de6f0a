// The real qrxlogo on the screens it meets: a host's screenshot as the opening's picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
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

}  // namespace
}  // namespace e2e
