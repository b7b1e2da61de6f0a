// The real qrxlogo inside host windows, under a private Xvfb: it asks the window manager for
// nothing there; and host windows that misbehave: ids that name nothing it can draw in (a pixmap,
// an input-only window), and hosts destroyed while the preview starts, opens or runs. Each ends
// with status 0, at once, with nothing for the sanitizers.
#include <csignal>
#include <string>
#include <thread>

#include "tests/e2e/harness/program_test.h"
#include "tests/e2e/harness/root_requests.h"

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

// Both answer a geometry request, so they once passed for windows: the preview then drew into
// nothing and corrupted the heap when the id went away.
TEST_F(HostWindowsE2E, IdsOfNothingToDrawInEndAtOnceWithoutAWindow) {
  const XPixmap pixmap =
      x_->CreatePixmap(Image{320, 240, std::vector<uint32_t>(320 * 240, 0x00FF00)});
  const XWindow inputOnly = x_->CreateInputOnlyWindow(40, 30, 320, 240);
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"a pixmap as /p", {"/p", std::to_string(pixmap)}},
      {"a pixmap as -window-id", {"-window-id", HexId(pixmap)}},
      {"an input-only window as /p", {"/p", std::to_string(inputOnly)}},
      {"an input-only window as -window-id", {"-window-id", HexId(inputOnly)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = Start(c.args);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(EndsWith(*p, "exit 0", kStart));
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
    EXPECT_TRUE(x_->ViewableChildren(inputOnly).empty());
  }
  x_->FreePixmap(pixmap);
  x_->DestroyWindow(inputOnly);
}

// The host goes at different moments of the preview's life; each ends it at once.
TEST_F(HostWindowsE2E, VanishingHostEndsThePreview) {
  const struct {
    const char* what;
    bool afterFirstFrame;
    milliseconds delay;
  } cases[] = {
      {"while the preview starts", false, milliseconds(0)},
      {"at the first frame", true, milliseconds(0)},
      {"during the opening", true, milliseconds(1500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
    auto p = StartInWindow(host);
    ASSERT_NE(p, nullptr);
    if (c.afterFirstFrame) {
      ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    }
    std::this_thread::sleep_for(c.delay);
    x_->DestroyWindow(host);
    // While it starts, the program first finishes setting up the device it was making.
    ASSERT_TRUE(EndsWith(*p, "exit 0", c.afterFirstFrame ? kHostGoneLimit : kStart));
  }
}

}  // namespace
}  // namespace e2e
