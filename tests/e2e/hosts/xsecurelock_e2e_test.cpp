// Our program as xsecurelock's saver on one and on two monitors, as people run it: the locker
// starts one saver per monitor inside its own windows, every monitor draws the logo, and when the
// lock ends (a key, and an authentication module that accepts) every saver ends with it, leaving
// no process, window or temporary file behind.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/host_processes.h"
#include "tests/support/host_user.h"
#include "tests/e2e/harness/program_test.h"
#include "tests/support/xsecurelock.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kMonitorW = 1280;
constexpr int kMonitorH = 1024;

class XSecureLockE2E : public ProgramTest {
 protected:
  XSecureLockE2E() : ProgramTest({2 * kMonitorW, kMonitorH}, ServerKind::kTestXvfb) {}

  void SetUp() override {
    if (const std::string missing = XSecureLock::Missing(); !missing.empty())
      GTEST_SKIP() << "needs " << missing;
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A copy of its own, so that its processes are told from any other run's.
    saver_ = sandbox_.CopyOfProgram(ProgramPath(), true);
    ASSERT_FALSE(saver_.empty());
    lock_ = std::make_unique<XSecureLock>(sandbox_, Display());
    std::string why;
    ASSERT_TRUE(lock_->Prepare(&why)) << why;
  }

  void TearDown() override {
    lock_.reset();
    ProgramTest::TearDown();
  }

  // The logo in the middle of the area, the background colour in strips at its sides.
  bool DrawsTheLogo(int x, int width) {
    constexpr int kStrip = 100;
    const size_t strip = size_t(kStrip) * kMonitorH;
    const Image middle = x_->Grab(0, x + width / 2 - 200, kMonitorH / 2 - 200, 400, 400);
    return x_->Grab(0, x, 0, kStrip, kMonitorH).Count(kDefaultGrey) == strip &&
           x_->Grab(0, x + width - kStrip, 0, kStrip, kMonitorH).Count(kDefaultGrey) == strip &&
           middle.Count(kDefaultGrey) < size_t(400) * 400 * 9 / 10;
  }

  std::vector<fs::path> TemporaryPlaces() const {
    return {"/tmp", "/dev/shm", sandbox_.RuntimeDir()};
  }

  std::string saver_;
  std::unique_ptr<XSecureLock> lock_;
};

TEST_F(XSecureLockE2E, EveryMonitorDrawsTheLogoAndTheSaversEndWithTheLock) {
  const struct {
    const char* name;
    std::vector<std::string> monitors;
    int count;
  } cases[] = {
      {"one monitor", {}, 1},
      {"two monitors", {"*L 1280x1024+0+0 screen", "R 1280x1024+1280+0"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    ASSERT_TRUE(Server().SetMonitors(c.monitors, &why)) << why;
    const std::set<std::string> filesBefore = TemporaryFilesOf(lock_->Uid(), TemporaryPlaces());
    ASSERT_TRUE(lock_->Lock(saver_, &why)) << why;

    // One saver per monitor, each in a window of the locker's.
    std::vector<pid_t> savers;
    ASSERT_TRUE(WaitFor(
        [&] {
          savers = ProcessesOf(saver_);
          if (static_cast<int>(savers.size()) != c.count) return false;
          for (pid_t s : savers)
            if (EnvironmentValue(s, "XSCREENSAVER_WINDOW").empty()) return false;
          return true;
        },
        kStart))
        << savers.size() << " savers for " << c.count << " monitors:\n"
        << lock_->Process().Stderr();
    // The locker blanked the screen and keeps no picture of the desktop: the openings start from
    // its black windows.
    EXPECT_TRUE(
        WaitFor([&] { return FirstFramesShown(lock_->Process().Stderr()) == c.count; }, kStart));
    KeepPicture(x_->Grab(),
                std::string("xsecurelock-") + (c.count == 1 ? "one" : "two") + "-monitors-opening");
    const int width = 2 * kMonitorW / c.count;
    EXPECT_TRUE(WaitFor(
        [&] {
          for (int i = 0; i < c.count; ++i)
            if (!DrawsTheLogo(i * width, width)) return false;
          return true;
        },
        kOpeningOver, milliseconds(200)))
        << "a monitor without the logo; stderr:\n"
        << lock_->Process().Stderr();
    KeepPicture(x_->Grab(),
                std::string("xsecurelock-") + (c.count == 1 ? "one" : "two") + "-monitors-logo");

    // A key brings the authentication module, which accepts: the lock ends, and the savers with
    // it. The locker may still be taking the keyboard: a key every half second.
    EXPECT_TRUE(WaitFor(
        [&] {
          x_->TapKey("a");
          return lock_->Process().WaitExit(milliseconds(500));
        },
        kWindow, milliseconds(0)))
        << "the lock did not end; stderr:\n"
        << lock_->Process().Stderr();
    EXPECT_EQ(lock_->Process().Status(), "exit 0");
    for (pid_t s : savers)
      EXPECT_TRUE(WaitFor([&] { return Ended(s); }, kEndLimit, milliseconds(5)))
          << "saver " << s << " outlived the lock";
    EXPECT_TRUE(ProcessesOf(saver_).empty());
    for (pid_t s : savers) EXPECT_TRUE(x_->WindowsOfPid(s).empty());
    for (const std::string& f : LeftBehind(lock_->Uid(), TemporaryPlaces(), filesBefore))
      ADD_FAILURE() << "left behind: " << f;
    lock_->Stop();
  }
}

}  // namespace
}  // namespace e2e
