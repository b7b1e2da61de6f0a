// The application runner: InitInstance's result decides between ending at once and running the
// loop until the main window goes; without a display the runner says so and fails.
#include "platform/framework/app.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/framework/wnd.h"
#include "tests/support/process.h"
#include "tests/platform/framework/gui_fixture.h"

namespace {

using std::chrono::milliseconds;

e2e::RunResult RunProbe(std::vector<std::string> args, std::map<std::string, std::string> env,
                        std::vector<std::string> unset = {}) {
  e2e::ProcessOptions options;
  options.path = FRAMEWORK_PROBE;
  options.args = std::move(args);
  options.env = std::move(env);
  options.unset = std::move(unset);
  return e2e::RunProgram(options, milliseconds(20000));
}

TEST(Runner, WithoutADisplaySaysWhyAndFailsBeforeTouchingQt) {
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
    const char* reason;
  } cases[] = {
      {"DISPLAY unset",
       {},
       {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"},
       "DISPLAY is not set"},
      {"X server unreachable", {{"DISPLAY", ":8765"}}, {"QT_QPA_PLATFORM"}, "cannot connect"},
      {"xcb asked for, unreachable",
       {{"DISPLAY", ":8765"}, {"QT_QPA_PLATFORM", "xcb"}},
       {},
       "cannot connect"},
  };
  for (const auto& c : cases) {
    const e2e::RunResult r = RunProbe({"run", "1"}, c.env, c.unset);
    EXPECT_FALSE(r.timedOut) << c.name;
    EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("framework_probe: no display"), std::string::npos) << c.name << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << r.err;
    EXPECT_EQ(r.out.find("init"), std::string::npos) << c.name;
  }
}

TEST(Runner, OtherQtPlatformsAreTrusted) {
  const e2e::RunResult r = RunProbe({"run", "0"}, {{"QT_QPA_PLATFORM", "offscreen"}}, {"DISPLAY"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "init\nexit 0\n");
}

TEST(Runner, InitInstanceTrueRunsTheLoopUntilTheMainWindowIsDestroyed) {
  std::string why;
  if (!fwtest::StartGui(&why)) GTEST_SKIP() << "needs Xvfb: " << why;
  const char* display = std::getenv("DISPLAY");
  const e2e::RunResult r = RunProbe({"run", "1"}, {{"DISPLAY", display}});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "init\nexit 0\n");
}

// In-process: the runner uses the test's QApplication.
class CCountingApp : public CWinApp {
 public:
  explicit CCountingApp(BOOL result) : CWinApp("counting"), m_bResult(result) {}
  BOOL InitInstance() override {
    ++m_nInits;
    if (m_bResult) {
      m_pMainWnd = &m_wnd;
      m_wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
      m_wnd.PostMessage(WM_CLOSE);
    }
    return m_bResult;
  }
  BOOL m_bResult;
  int m_nInits = 0;
  CWnd m_wnd;
};

TEST(Runner, InitInstanceFalseEndsWithCodeZeroAndNoLoop) {
  REQUIRE_GUI();
  CCountingApp app(FALSE);
  bool looped = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { looped = true; }, Qt::QueuedConnection);
  char arg0[] = "counting";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(AfxWinMain(1, argv), 0);
  EXPECT_EQ(app.m_nInits, 1);
  EXPECT_FALSE(looped);
  EXPECT_EQ(app.m_argc, 1);
  EXPECT_EQ(app.m_argv, argv);
  QCoreApplication::processEvents();  // let the queued call run before `looped` goes
}

TEST(Runner, DestroyingTheMainWindowEndsTheLoop) {
  REQUIRE_GUI();
  CCountingApp app(TRUE);
  char arg0[] = "counting";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(AfxWinMain(1, argv), 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.m_wnd.m_hWnd, nullptr);
}

TEST(Runner, QuitMessageCodeBecomesTheExitCode) {
  REQUIRE_GUI();
  struct CQuitApp : CWinApp {
    CQuitApp() : CWinApp("quit") {}
    BOOL InitInstance() override {
      PostQuitMessage(3);  // before the loop runs: it ends at its first message
      return TRUE;
    }
  } app;
  char arg0[] = "quit";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(AfxWinMain(1, argv), 3);
}

// As without a loop: a program that failed to start says so in its status.
TEST(Runner, ExitInstanceGivesTheExitCodeWithOrWithoutTheLoop) {
  REQUIRE_GUI();
  struct CFailingApp : CCountingApp {
    using CCountingApp::CCountingApp;
    int ExitInstance() override { return 1; }
  };
  for (const BOOL loop : {FALSE, TRUE}) {
    CFailingApp app(loop);
    char arg0[] = "failing";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 1) << (loop ? "after the loop" : "without the loop");
  }
}

TEST(HaveDisplay, FollowsTheEnvironment) {
  const std::string savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const std::string savedQpa = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  std::string why;
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  EXPECT_FALSE(HaveDisplay(&why));
  EXPECT_NE(why.find("DISPLAY"), std::string::npos);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_TRUE(HaveDisplay(&why));
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DISPLAY", ":8765", 1);
  EXPECT_FALSE(HaveDisplay(&why));
  EXPECT_NE(why.find(":8765"), std::string::npos);
  EXPECT_FALSE(HaveDisplay(nullptr));
  if (savedDisplay.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (savedQpa.empty())
    unsetenv("QT_QPA_PLATFORM");
  else
    setenv("QT_QPA_PLATFORM", savedQpa.c_str(), 1);
}

// The probe's connection is handed over open, so the connection Qt makes right after it is
// accepted: Xvfb refused most connections made just after one that had asked GLX for its
// configurations had closed, and the program then failed to start.
TEST(HaveDisplay, HandsItsConnectionOverForTheToolkitsToFollow) {
  REQUIRE_GUI();
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    std::this_thread::sleep_for(milliseconds(50));  // after the last attempt's connections closed
    std::string why;
    std::uint32_t visual = 0;
    xcb_connection_t* probe = nullptr;
    ASSERT_TRUE(HaveDisplay(&why, &visual, &probe)) << why;
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(visual, 0u) << "Xvfb has a GLX visual for the device";
    xcb_connection_t* next = xcb_connect(nullptr, nullptr);
    EXPECT_EQ(xcb_connection_has_error(next), 0);
    xcb_disconnect(next);
    xcb_disconnect(probe);
  }
}

// A Wayland session still gets X (through XWayland) unless the user named a platform.
TEST(PreferX11Platform, SetsXcbOnlyWhereNoPlatformIsNamed) {
  const char* saved = std::getenv("QT_QPA_PLATFORM");
  const std::string savedQpa = saved ? saved : "";
  const struct {
    const char* before;  // null: unset
    const char* after;
  } cases[] = {{nullptr, "xcb"}, {"", "xcb"}, {"wayland", "wayland"}, {"offscreen", "offscreen"}};
  for (const auto& c : cases) {
    if (c.before)
      setenv("QT_QPA_PLATFORM", c.before, 1);
    else
      unsetenv("QT_QPA_PLATFORM");
    PreferX11Platform();
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.after) << (c.before ? c.before : "(unset)");
  }
  if (saved)
    setenv("QT_QPA_PLATFORM", savedQpa.c_str(), 1);
  else
    unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
