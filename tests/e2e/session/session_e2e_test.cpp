// The real qrxlogo in a desktop session, under a private Xvfb: SIGTERM, SIGINT and SIGHUP end
// every mode through its ordinary close path (status 0, its windows gone, nothing for the
// sanitizers), also while a box or the dialog is open; the full-screen window says it is full
// screen and above others before it is mapped, and under a window manager from Debian (openbox)
// it covers a dock. Set QRX_E2E_SHOTS to a folder to keep a screenshot of the saver over the dock.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
constexpr uint32_t kDefaultGrey = 0x666666;
// Loading Qt and Mesa on a shared 2-core machine (longer under the sanitizers).
constexpr milliseconds kStartTimeout(20000);
// A signal ends the program within 100 ms on an idle machine; the margin covers the frame in
// progress, two busy cores and the sanitizers' own teardown.
constexpr milliseconds kSignalTimeout(1500);
// The opening effect lasts ten seconds.
constexpr milliseconds kOpeningTimeout(25000);

class Session : public ::testing::Test {
 protected:
  void StartServer() {
    std::string why;
    server_ = XvfbServer::Start(kScreenW, kScreenH, &why);
    if (!server_) GTEST_SKIP() << "needs Xvfb: " << why;
    x_ = XClient::Open(server_->DisplayName(), &why);
    ASSERT_NE(x_, nullptr) << why;
    x_->MoveTo(kScreenW / 2, kScreenH / 2);
  }

  std::unique_ptr<ChildProcess> Start(std::vector<std::string> args,
                                      std::map<std::string, std::string> env = {}) {
    ProcessOptions o = sandbox_.Program(QRXLOGO_PATH, std::move(args), server_->DisplayName());
    o.env["QT_LOGGING_RULES"] = "qrxlogo.Saver=true";
    for (const auto& [name, value] : env) o.env[name] = value;
    std::string why;
    auto p = ChildProcess::Start(o, &why);
    EXPECT_NE(p, nullptr) << why;
    return p;
  }

  bool HasViewableWindow(ChildProcess& p) {
    for (const WindowInfo& w : x_->WindowsOfPid(p.Pid()))
      if (w.viewable) return true;
    return false;
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
};

// ---- Signals
// -------------------------------------------------------------------------------------

TEST_F(Session, TerminationSignalsEndEveryModeThroughItsCloseAndStatusZero) {
  StartServer();
  const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  char hostId[32];
  std::snprintf(hostId, sizeof hostId, "0x%lx", host);
  const struct {
    const char* what;
    int signal;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* ready;  // stderr says this once the mode is up; null: a window is shown
  } cases[] = {
      {"SIGTERM to the saver", SIGTERM, {"/s"}, {}, "First frame presented"},
      {"SIGINT to the saver", SIGINT, {"/s"}, {}, "First frame presented"},
      {"SIGHUP to the saver", SIGHUP, {"/s"}, {}, "First frame presented"},
      {"SIGTERM to a preview", SIGTERM, {"-window-id", hostId}, {}, "First frame presented"},
      {"SIGTERM to the dialog", SIGTERM, {"/c"}, {}, "First frame presented"},
      {"SIGTERM during an error box",
       SIGTERM,
       {"/s"},
       {{"QRXLOGO_FORCE_D3D_FAILURE", "create"}},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = Start(c.args, c.env);
    ASSERT_NE(p, nullptr);
    if (c.ready) {
      ASSERT_TRUE(
          WaitFor([&] { return p->Stderr().find(c.ready) != std::string::npos; }, kStartTimeout))
          << p->Stderr();
    } else {
      ASSERT_TRUE(WaitFor([&] { return HasViewableWindow(*p); }, kStartTimeout)) << p->Stderr();
    }
    p->Signal(c.signal);
    ASSERT_TRUE(p->WaitExit(kSignalTimeout)) << "still running; stderr:\n" << p->Stderr();
    EXPECT_EQ(p->ExitCode(), 0) << "signal " << p->TermSignal() << "; stderr:\n" << p->Stderr();
    EXPECT_EQ(SanitizerReport(p->Stderr()), "");
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
  }
  // The preview left the host as it was given.
  EXPECT_TRUE(x_->Exists(host));
  EXPECT_TRUE(x_->ViewableChildren(host).empty());
}

// ---- Full screen and above others

TEST_F(Session, FullScreenWindowSaysItIsFullScreenAndAboveItself) {
  // No window manager here: whatever _NET_WM_STATE holds, the program wrote before mapping.
  StartServer();
  auto p = Start({"/s"});
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor([&] { return HasViewableWindow(*p); }, kStartTimeout)) << p->Stderr();
  const WindowInfo saver = x_->WindowsOfPid(p->Pid()).front();
  EXPECT_EQ(saver.width, kScreenW);
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_ABOVE"));
  p->Signal(SIGTERM);
  ASSERT_TRUE(p->WaitExit(kSignalTimeout)) << p->Stderr();
  EXPECT_EQ(p->ExitCode(), 0);
}

// ---- A window manager with a dock
// ----------------------------------------------------------------

TEST_F(Session, FullScreenSaverCoversADockUnderAWindowManager) {
  const std::string openbox = FindOnPath("openbox");
  if (openbox.empty()) GTEST_SKIP() << "needs openbox";
  StartServer();
  // The dock is there first: a window manager takes in the windows it finds when it starts.
  constexpr uint32_t kDockColour = 0xFF00FF;
  constexpr int kDockH = 40;
  const XWindow dock = x_->CreateDockWindow(0, 0, kScreenW, kDockH, kDockColour);
  auto dockShows = [&] { return x_->Grab(0, 0, 0, kScreenW, kDockH).Count(kDockColour) > 0; };
  ASSERT_TRUE(WaitFor(dockShows, kStartTimeout));

  ProcessOptions o;
  o.path = openbox;
  o.args = {"--sm-disable"};
  o.env = sandbox_.Env();
  o.env["DISPLAY"] = server_->DisplayName();
  std::string why;
  auto wm = ChildProcess::Start(o, &why);
  ASSERT_NE(wm, nullptr) << why;
  // Managed: the window manager has put the dock into a frame of its own.
  ASSERT_TRUE(WaitFor(
      [&] {
        WindowInfo info;
        const std::vector<WindowInfo> top = x_->TopLevelWindows();
        return x_->HasProperty(x_->Root(), "_NET_SUPPORTING_WM_CHECK") && x_->Info(dock, &info) &&
               info.viewable && dockShows() &&
               std::none_of(top.begin(), top.end(),
                            [&](const WindowInfo& w) { return w.id == dock; });
      },
      kStartTimeout))
      << wm->Stderr();

  auto p = Start({"/s"});
  ASSERT_NE(p, nullptr);
  // It says it is the full-screen window and above the others (EWMH).
  WindowInfo saver;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const WindowInfo& w : x_->WindowsOfPidInTree(p->Pid()))
          if (w.width == kScreenW && w.height == kScreenH) {
            saver = w;
            return true;
          }
        return false;
      },
      kStartTimeout))
      << p->Stderr();
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_ABOVE"));
  // After the opening the strip where the dock is shows only the saver's background.
  EXPECT_TRUE(WaitFor(
      [&] {
        return x_->Grab(0, 0, 0, kScreenW, kDockH).Count(kDefaultGrey) == size_t(kScreenW) * kDockH;
      },
      kOpeningTimeout, milliseconds(200)))
      << "stderr:\n"
      << p->Stderr();
  if (const char* dir = std::getenv("QRX_E2E_SHOTS"); dir && *dir)
    x_->Grab().SavePpm(std::string(dir) + "/saver-over-dock.ppm");
  EXPECT_TRUE(p->Running()) << p->Stderr();

  x_->TapKey("space");
  x_->TapKey("space");
  ASSERT_TRUE(p->WaitExit(kSignalTimeout)) << p->Stderr();
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor(dockShows, kStartTimeout));
}

}  // namespace
}  // namespace e2e
