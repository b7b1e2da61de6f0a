// The harness on its own: a private X server, a host window and its pixels, input, windows of a
// process, and running a program with a private home.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/host_user.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

using std::chrono::milliseconds;

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!display_.Start({640, 480}, &why)) GTEST_SKIP() << "needs Xvfb: " << why;
    x_ = &display_.X();
  }
  PrivateDisplay display_;
  XClient* x_ = nullptr;
};

TEST_F(HarnessTest, HostWindowShowsItsColourAndFollowsResizeAndDestroy) {
  const XWindow host = x_->CreateHostWindow(10, 20, 64, 48, 0x336699);
  ASSERT_TRUE(
      WaitFor([&] { return x_->Pixel(0, 10 + 32, 20 + 24) == 0x336699; }, milliseconds(2000)));
  const Image image = x_->Grab(host);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  EXPECT_EQ(image.Count(0x336699), 64u * 48u);

  x_->ResizeWindow(host, 100, 30);
  WindowInfo info;
  ASSERT_TRUE(x_->Info(host, &info));
  EXPECT_EQ(info.width, 100);
  EXPECT_EQ(info.height, 30);

  x_->DestroyWindow(host);
  EXPECT_FALSE(x_->Exists(host));
  EXPECT_EQ(x_->Pixel(host, 0, 0), 0xFFFFFFFFu);  // a vanished window reads as no pixel
}

TEST_F(HarnessTest, PointerMovesByOnePixelThroughXTest) {
  x_->MoveTo(100, 100);
  x_->MoveBy(1, 0);
  int x = 0, y = 0;
  x_->PointerPosition(&x, &y);
  EXPECT_EQ(x, 101);
  EXPECT_EQ(y, 100);
  EXPECT_TRUE(x_->TapKey("Escape"));
  EXPECT_FALSE(x_->TapKey("NoSuchKeyName"));
}

TEST_F(HarnessTest, SmallAndUnmappedWindowsAreNotTopLevelWindows) {
  const XWindow big = x_->CreateHostWindow(0, 0, 50, 50, 0);
  x_->CreateHostWindow(0, 0, 1, 1, 0);  // like Qt's helper window
  const auto windows = x_->TopLevelWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].id, big);
}

// Two monitors as XScreenSaver's daemon needs them: the left one takes over Xvfb's output, so
// the server's own whole-screen monitor goes and exactly the two are left.
TEST(DisplayTest, MonitorsReplaceTheWholeScreenWhenOneTakesTheOutput) {
  PrivateDisplay display;
  std::string why;
  if (!display.Start({2560, 1024, {"*L 1280x1024+0+0 screen", "R 1280x1024+1280+0"}}, &why))
    GTEST_SKIP() << "needs Xvfb and xrandr: " << why;
  ProcessOptions options;
  options.path = FindOnPath("xrandr");
  options.args = {"--listmonitors"};
  options.env["DISPLAY"] = display.Name();
  const RunResult r = RunProgram(options, milliseconds(10000));
  EXPECT_NE(r.out.find("Monitors: 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0: *L 1280/"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1: R 1280/"), std::string::npos) << r.out;
}

TEST(ProcessTest, RunsWithArgumentsAndPrivateHomeAndCapturesOutput) {
  Sandbox sandbox;
  ProcessOptions options;
  options.path = "/bin/sh";
  options.args = {"-c", "echo \"$HOME|$XDG_CONFIG_HOME|$1\"; echo oops >&2; exit 3", "sh", "x y"};
  options.env = sandbox.Env();
  const RunResult r = RunProgram(options, milliseconds(5000));
  ASSERT_TRUE(r.started) << r.err;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, sandbox.Home() + "|" + sandbox.ConfigHome() + "|x y\n");
  EXPECT_EQ(sandbox.Env().at("XDG_RUNTIME_DIR").rfind("/tmp/qrx-home-", 0), 0u);
  EXPECT_EQ(r.err, "oops\n");
}

TEST(ProcessTest, KillsAProcessThatOverstaysItsTimeout) {
  ProcessOptions options;
  options.path = "/bin/sleep";
  options.args = {"30"};
  const RunResult r = RunProgram(options, milliseconds(200));
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.signal, 9);
}

TEST(ProcessTest, StatusSaysHowTheProcessEnded) {
  ProcessOptions options;
  options.path = "/bin/sh";
  options.args = {"-c", "exit 3"};
  std::string why;
  auto exited = ChildProcess::Start(options, &why);
  ASSERT_NE(exited, nullptr) << why;
  ASSERT_TRUE(exited->WaitExit(milliseconds(5000)));
  EXPECT_EQ(exited->Status(), "exit 3");

  options.path = "/bin/sleep";
  options.args = {"30"};
  auto signalled = ChildProcess::Start(options, &why);
  ASSERT_NE(signalled, nullptr) << why;
  EXPECT_EQ(signalled->Status(), "running");
  signalled->Terminate();
  ASSERT_TRUE(signalled->WaitExit(milliseconds(5000)));
  EXPECT_EQ(signalled->Status(), "signal 15");
}

TEST(ProcessTest, UnsetVariablesAreRemovedFromTheEnvironment) {
  ProcessOptions options;
  options.path = "/bin/sh";
  options.args = {"-c", "echo \"[${DISPLAY-unset}]\""};
  options.unset = {"DISPLAY"};
  EXPECT_EQ(RunProgram(options, milliseconds(5000)).out, "[unset]\n");
}

TEST(SandboxTest, WritesAndReadsConfigFilesAndRemovesItself) {
  std::string root;
  {
    Sandbox sandbox;
    root = sandbox.Home();
    ASSERT_TRUE(sandbox.WriteConfigFile("a b/c.ini", "[Options]\nX=1\n"));
    EXPECT_EQ(sandbox.ReadConfigFile("a b/c.ini"), "[Options]\nX=1\n");
    EXPECT_EQ(sandbox.ReadConfigFile("missing"), "");
  }
  EXPECT_NE(access(root.c_str(), F_OK), 0);
}

TEST(SandboxTest, StoresOptionsInTheSettingsFileUnderTheConfigHome) {
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.StoreOptions("Pendulous=1\n"));
  EXPECT_EQ(sandbox.SettingsPath(),
            sandbox.ConfigHome() + "/Veltran/Screen Saver QRX Logo/qrxlogo.ini");
  EXPECT_EQ(sandbox.Settings(), "[Options]\nPendulous=1\n");
}

// A copy runs as the original does, from a folder of its own with the model file beside it.
TEST(SandboxTest, CopyOfAProgramRunsFromItsOwnFolder) {
  Sandbox sandbox;
  const std::string copy = sandbox.CopyOfProgram("/bin/echo");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(Sandbox::ModelBeside(copy), sandbox.Home() + "/program/qrxlogo.3ds");
  ProcessOptions options;
  options.path = copy;
  options.args = {"copied"};
  EXPECT_EQ(RunProgram(options, milliseconds(5000)).out, "copied\n");
}

// The console leaves out every display, whatever the test's own environment holds.
TEST(SandboxTest, ConsoleRunsHaveNoDisplay) {
  setenv("DISPLAY", ":99", 1);
  setenv("WAYLAND_DISPLAY", "wayland-99", 1);
  Sandbox sandbox;
  const ProcessOptions options =
      sandbox.Console("/bin/sh", {"-c", "echo \"[${DISPLAY-}${WAYLAND_DISPLAY-}]\""});
  EXPECT_EQ(RunProgram(options, milliseconds(5000)).out, "[]\n");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

TEST(WaitTest, ReturnsAsSoonAsTheConditionHoldsAndFalseAfterTheTimeout) {
  int polls = 0;
  EXPECT_TRUE(WaitFor([&] { return ++polls == 3; }, milliseconds(2000), milliseconds(1)));
  EXPECT_EQ(polls, 3);
  EXPECT_FALSE(WaitFor([] { return false; }, milliseconds(30)));
}

// A host's user is the test's own: two made at once (two suites side by side) differ, neither is
// nobody, and what another program leaves meanwhile as nobody, or as the other test's user, in a
// temporary folder of its own is not counted as the host's; what the host's user leaves is. Once
// the test is done the user is gone.
TEST(HostUserTest, OnlyTheHostsOwnFilesCountAsLeftBehind) {
  if (geteuid() != 0 || !HostUser::Missing().empty())
    GTEST_SKIP() << "hosts run as the tests' own user: every file of it would count";
  std::string name;
  {
    const HostUser host, beside;
    ASSERT_NE(host.Uid(), 0u);
    EXPECT_NE(host.Uid(), beside.Uid());
    EXPECT_NE(host.Uid(), kNobody);
    const passwd* entry = getpwuid(host.Uid());
    ASSERT_NE(entry, nullptr);
    name = entry->pw_name;

    const std::vector<fs::path> places = {fs::temp_directory_path()};
    const std::set<std::string> before = TemporaryFilesOf(host.Uid(), places);
    char folder[] = "/tmp/another-program-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path settings = fs::path(folder) / ".config/Veltran/Screen Saver QRX Logo";
    fs::create_directories(settings);
    std::ofstream(settings / "qrxlogo.ini") << "[Options]\n";
    for (const fs::path& p : {fs::path(folder), fs::path(folder) / ".config",
                              settings.parent_path(), settings, settings / "qrxlogo.ini"})
      ASSERT_EQ(lchown(p.c_str(), kNobody, kNobody), 0) << p;
    const fs::path besides = fs::path(folder) / "beside's";
    std::ofstream(besides) << "x";
    ASSERT_EQ(lchown(besides.c_str(), beside.Uid(), beside.Gid()), 0);
    EXPECT_EQ(LeftBehind(host.Uid(), places, before), std::vector<std::string>{});

    const fs::path own = fs::path(folder) / "host's";
    std::ofstream(own) << "x";
    ASSERT_EQ(lchown(own.c_str(), host.Uid(), host.Gid()), 0);
    EXPECT_EQ(LeftBehind(host.Uid(), places, before), std::vector<std::string>{own.string()});
    fs::remove_all(folder);
  }
  EXPECT_EQ(getpwnam(name.c_str()), nullptr) << name << " is still there";
}

}  // namespace
}  // namespace e2e
