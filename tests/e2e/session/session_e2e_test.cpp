// The real qrxlogo in a desktop session, under a private Xvfb: SIGTERM, SIGINT and SIGHUP end
// every mode through its ordinary close path (its windows gone, nothing for the sanitizers), also
// while a box or the dialog is open, and then by the signal itself; the full-screen window says it
// is full screen and above others before it is mapped, and under a window manager from Debian
// (openbox) it covers a dock. Set QRX_E2E_PICTURES to a folder to keep a picture of the saver over
// the dock.
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

// A server of each test's own: one test starts a window manager on it.
class Session : public ProgramTest {
 protected:
  Session() : ProgramTest({kScreenW, kScreenH}, ServerKind::kTestXvfb) {}
};

// ---- Signals ------------------------------------------------------------------------------------

// A mode as its host starts it, and when it is up: its first frame shown, or else a window.
struct Mode {
  const char* name;
  std::vector<std::string> args;  // "HOST" stands for the host window's id
  std::map<std::string, std::string> env;
  bool firstFrame;
};

// Test names and failures show the mode by its name.
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class SessionSignals : public Session, public ::testing::WithParamInterface<Mode> {
 protected:
  // The mode started inside `host` where it takes one, once it is up; null when it failed to
  // come up (the failure already reported).
  std::unique_ptr<ChildProcess> StartModeUp(XWindow host) {
    const Mode& mode = GetParam();
    std::vector<std::string> args = mode.args;
    for (std::string& a : args)
      if (a == "HOST") a = std::to_string(host);
    ProcessOptions o = Options(args);
    for (const auto& [name, value] : mode.env) o.env[name] = value == "HOST" ? HexId(host) : value;
    auto p = StartWith(o);
    if (p == nullptr) {
      ADD_FAILURE() << "did not start";
      return nullptr;
    }
    const bool up = mode.firstFrame ? WaitForFirstFrame(*p, kStart, milliseconds(10))
                                    : WaitFor([&] { return HasViewableWindow(*p); }, kStart);
    if (!up) {
      ADD_FAILURE() << "not up; stderr:\n" << p->Stderr();
      return nullptr;
    }
    return p;
  }
};

// Each signal closes the mode as its ordinary close does (windows gone, the preview's host left as
// it was given) and then ends the process by that same signal, as daemons read a hack's end.
TEST_P(SessionSignals, EachSignalClosesTheModeAndEndsByIt) {
  const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    auto p = StartModeUp(host);
    ASSERT_NE(p, nullptr);
    p->Signal(signal);
    ASSERT_TRUE(EndsWith(*p, "signal " + std::to_string(signal), kEndLimit));
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
    EXPECT_TRUE(x_->Exists(host));
    EXPECT_TRUE(x_->ViewableChildren(host).empty());
  }
}

// With the X server stopped, nothing that needs an answer from it can finish: each signal still
// ends the mode by itself within the time a host allows, and nothing is written.
TEST_P(SessionSignals, EachSignalEndsTheModeWhileTheServerDoesNotAnswer) {
  const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  x_->Sync();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    auto p = StartModeUp(host);
    ASSERT_NE(p, nullptr);
    ::testing::AssertionResult ended = ::testing::AssertionFailure();
    {
      // The test's own X connection stays idle meanwhile, and the server goes on whatever fails.
      ASSERT_EQ(kill(Server().Pid(), SIGSTOP), 0);
      struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
      } resume{Server().Pid()};
      p->Signal(signal);
      ended = EndsWith(*p, "signal " + std::to_string(signal), kEndLimit);
    }
    ASSERT_TRUE(ended);
    EXPECT_FALSE(std::filesystem::exists(sandbox_.SettingsPath()));
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, SessionSignals,
    ::testing::Values(Mode{"Saver", {"/s"}, {}, true}, Mode{"Preview", {"/p", "HOST"}, {}, true},
                      Mode{"DaemonsWindow", {"-root"}, {{"XSCREENSAVER_WINDOW", "HOST"}}, true},
                      Mode{"Dialog", {"/c"}, {}, true},
                      Mode{"ErrorBox", {"/s"}, {{"QRXLOGO_FORCE_D3D_FAILURE", "create"}}, false}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

// ---- Full screen and above others ---------------------------------------------------------------

TEST_F(Session, FullScreenWindowSaysItIsFullScreenAndAboveItself) {
  // No window manager here: whatever _NET_WM_STATE holds, the program wrote before mapping.
  auto p = StartSaver();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor([&] { return HasViewableWindow(*p); }, kStart)) << p->Stderr();
  const WindowInfo saver = x_->WindowsOfPid(p->Pid()).front();
  EXPECT_EQ(saver.width, kScreenW);
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_ABOVE"));
  p->Signal(SIGTERM);
  EXPECT_TRUE(EndsWith(*p, "signal 15", kEndLimit));
}

// ---- A window manager with a dock ---------------------------------------------------------------

TEST_F(Session, FullScreenSaverCoversADockUnderAWindowManager) {
  const std::string openbox = FindOnPath("openbox");
  if (openbox.empty()) GTEST_SKIP() << "needs openbox";
  // The dock is there first: a window manager takes in the windows it finds when it starts.
  constexpr uint32_t kDockColour = 0xFF00FF;
  constexpr int kDockH = 40;
  const XWindow dock = x_->CreateDockWindow(0, 0, kScreenW, kDockH, kDockColour);
  auto dockShows = [&] { return x_->Grab(0, 0, 0, kScreenW, kDockH).Count(kDockColour) > 0; };
  ASSERT_TRUE(WaitFor(dockShows, kStart));

  ProcessOptions o;
  o.path = openbox;
  o.args = {"--sm-disable"};
  o.env = sandbox_.Env();
  o.env["DISPLAY"] = Display();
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
      kStart))
      << wm->Stderr();

  auto p = StartSaver();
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
      kStart))
      << p->Stderr();
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(x_->HasWmState(saver.id, "_NET_WM_STATE_ABOVE"));
  // After the opening the strip where the dock is shows only the saver's background.
  EXPECT_TRUE(WaitFor(
      [&] {
        return x_->Grab(0, 0, 0, kScreenW, kDockH).Count(kDefaultGrey) == size_t(kScreenW) * kDockH;
      },
      kOpeningOver, milliseconds(200)))
      << "stderr:\n"
      << p->Stderr();
  KeepPicture(x_->Grab(), "saver-over-dock");
  EXPECT_TRUE(p->Running()) << p->Stderr();

  x_->TapKey("space");
  x_->TapKey("space");
  ASSERT_TRUE(p->WaitExit(kEndLimit)) << p->Stderr();
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_TRUE(WaitFor(dockShows, kStart));
}

}  // namespace
}  // namespace e2e
