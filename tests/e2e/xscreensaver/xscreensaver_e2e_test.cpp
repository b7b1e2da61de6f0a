// The installed qrxlogo under Debian's real XScreenSaver daemon on a private Xvfb: the daemon
// starts it in its window, the opening grows out of the desktop picture the daemon kept (on each
// of two monitors, from that monitor's), the logo then runs over the background colour, and
// deactivating ends it with nothing left behind.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_processes.h"
#include "tests/support/host_user.h"
#include "tests/e2e/harness/program_test.h"
#include "tests/support/xscreensaver_daemon.h"
#include "tests/support/pictures.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr uint32_t kBackground = 0x204060;
// The desktop before blanking: a colour in each quarter of the screen.
constexpr uint32_t kQuarterColours[4] = {0xC03030, 0x30C030, 0x3030C0, 0xC0C030};
constexpr int kQuarterX[4] = {kScreenW / 4, 3 * kScreenW / 4, kScreenW / 4, 3 * kScreenW / 4};
constexpr int kQuarterY[4] = {kScreenH / 4, kScreenH / 4, 3 * kScreenH / 4, 3 * kScreenH / 4};

// The four quarters, as the desktop the daemon will blank.
Image QuartersPattern() {
  Image picture{kScreenW, kScreenH, {}};
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      picture.pixels.push_back(kQuarterColours[(y * 2 / kScreenH) * 2 + x * 2 / kScreenW]);
  return picture;
}

// The installed build under the daemon, on a server of each test's own.
class XScreenSaverE2E : public ProgramTest {
 protected:
  explicit XScreenSaverE2E(Screen screen = {kScreenW, kScreenH})
      : ProgramTest(std::move(screen), ServerKind::kTestXvfb) {}

  void SetUp() override {
    if (const std::string missing = XScreenSaverDaemon::Missing(); !missing.empty())
      GTEST_SKIP() << "needs " << missing;
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    hack_ = InstallTheBuild(sandbox_.Root() + "/prefix", &why);
    ASSERT_FALSE(hack_.empty()) << why;
    daemon_ = std::make_unique<XScreenSaverDaemon>(sandbox_, Display());
    ASSERT_TRUE(daemon_->Configure(hack_ + " -root -background #204060", &why)) << why;
  }

  void TearDown() override {
    daemon_.reset();
    ProgramTest::TearDown();
  }

  bool QuartersShowThePattern() {
    for (int i = 0; i < 4; ++i)
      if (!Near(x_->Pixel(0, kQuarterX[i], kQuarterY[i]), kQuarterColours[i], 12)) return false;
    return true;
  }

  // Paints the desktop, starts the daemon and has it blank the screen; the hack it started and
  // the daemon's window that the hack was given. Files the daemon's user already had in the
  // temporary places go to *filesBefore.
  void Activate(pid_t* hack, XWindow* host, std::set<std::string>* filesBefore) {
    x_->PaintRoot(QuartersPattern());
    ASSERT_TRUE(QuartersShowThePattern());
    std::string why;
    ASSERT_TRUE(daemon_->Start(&why)) << why;
    *filesBefore = TemporaryFilesOf(daemon_->Uid(), TemporaryPlaces());

    ASSERT_TRUE(daemon_->Command("-activate"));
    *hack = 0;
    const auto activated = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<pid_t> pids = ProcessesOf(hack_);
          if (pids.size() == 1) *hack = pids[0];
          return *hack != 0;
        },
        kStart))
        << "the daemon did not start qrxlogo:\n"
        << daemon_->Process().Stderr();
    // The environment can be read once the program has started from it.
    std::string hostWindow;
    ASSERT_TRUE(WaitFor(
        [&] { return !(hostWindow = EnvironmentValue(*hack, "XSCREENSAVER_WINDOW")).empty(); },
        kWindow))
        << "XSCREENSAVER_WINDOW is not set";
    *host = std::strtoul(hostWindow.c_str(), nullptr, 0);
    openingOver_ = activated + kIntro;
  }

  std::vector<fs::path> TemporaryPlaces() const {
    return {"/tmp", "/dev/shm", sandbox_.RuntimeDir()};
  }

  std::string hack_;  // the installed program
  std::unique_ptr<XScreenSaverDaemon> daemon_;
  std::chrono::steady_clock::time_point openingOver_;  // at the soonest
};

TEST_F(XScreenSaverE2E, RunsUnderTheDaemonAndEndsWithIt) {
  pid_t hack = 0;
  XWindow host = 0;
  std::set<std::string> filesBefore;
  ASSERT_NO_FATAL_FAILURE(Activate(&hack, &host, &filesBefore));

  // Started in the daemon's window, as the daemon's user.
  ASSERT_NE(OwnerOf(hack), static_cast<uid_t>(-1));
  EXPECT_EQ(OwnerOf(hack), daemon_->Uid());
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const WindowInfo& w : x_->ViewableChildren(host))
          if (w.width == kScreenW && w.height == kScreenH) return true;
        return false;
      },
      kStart))
      << "nothing of ours fills the daemon's window";

  // After the opening: the background beside the logo, the logo in the middle.
  std::this_thread::sleep_until(openingOver_);
  EXPECT_TRUE(WaitForBackgroundBesideTheLogo(kBackground, 0, 0, kScreenW, kScreenH, 100))
      << "no background beside the logo; stderr:\n"
      << daemon_->Process().Stderr();
  const Image middle = x_->Grab(0, kScreenW / 2 - 150, kScreenH / 2 - 150, 300, 300);
  EXPECT_LT(middle.Count(kBackground), size_t(300) * 300 * 9 / 10) << "no logo in the middle";

  // Deactivation ends it within a second of the daemon's signal, leaving no window, no process
  // and no temporary file.
  const XScreenSaverDaemon::EndingSaid before = daemon_->Said();
  ASSERT_TRUE(daemon_->Command("-deactivate"));
  ASSERT_TRUE(daemon_->AwaitHacksSignalled(before, *x_, host, kWindow))
      << "the daemon never signalled its hack; its log:\n"
      << daemon_->Process().Stderr();
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitFor([&] { return Ended(hack); }, kEndLimit, milliseconds(5)))
      << "still running "
      << std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - signalled)
             .count()
      << " ms after the daemon's signal: " << DescribeProcess(hack) << "\nthe daemon's log:\n"
      << daemon_->Process().Stderr();
  EXPECT_TRUE(WaitFor([&] { return x_->WindowsOfPid(hack).empty(); }, kEndLimit));
  EXPECT_FALSE(x_->Exists(host) && !x_->ViewableChildren(host).empty());
  EXPECT_TRUE(ProcessesOf(hack_).empty());
  for (const std::string& f : LeftBehind(daemon_->Uid(), TemporaryPlaces(), filesBefore))
    ADD_FAILURE() << "left behind: " << f;
}

// Input belongs to the daemon: a key pressed over the saver reaches it, and it ends the saver.
TEST_F(XScreenSaverE2E, KeyPressGoesToTheDaemon) {
  pid_t hack = 0;
  XWindow host = 0;
  std::set<std::string> filesBefore;
  ASSERT_NO_FATAL_FAILURE(Activate(&hack, &host, &filesBefore));
  // The saver running (a signal during its start is acted on once it has started), a key every
  // half second until the daemon acts on one: it ignores input for a moment after blanking.
  ASSERT_TRUE(WaitFor([&] { return HasShownFirstFrame(daemon_->Process().Stderr()); }, kStart))
      << daemon_->Process().Stderr();
  const XScreenSaverDaemon::EndingSaid before = daemon_->Said();
  EXPECT_TRUE(WaitFor(
      [&] {
        x_->TapKey("a");
        return daemon_->AwaitHacksSignalled(before, *x_, host, milliseconds(500));
      },
      kWindow, milliseconds(0)))
      << daemon_->Process().Stderr();
  EXPECT_TRUE(WaitFor([&] { return Ended(hack); }, kEndLimit, milliseconds(5)))
      << DescribeProcess(hack) << "\nthe daemon's log:\n"
      << daemon_->Process().Stderr();
}

// The daemon has blanked the screen before it starts the hack, so the desktop can only come back
// through the picture the daemon kept: the opening's first frames show it.
TEST_F(XScreenSaverE2E, OpeningStartsFromTheDesktopTheDaemonKept) {
  pid_t hack = 0;
  XWindow host = 0;
  std::set<std::string> filesBefore;
  ASSERT_NO_FATAL_FAILURE(Activate(&hack, &host, &filesBefore));
  // Frames begin when the saver has loaded; the first ones show the picture.
  bool shown = false;
  std::chrono::steady_clock::time_point firstFrame{};
  WaitFor(
      [&] {
        shown = QuartersShowThePattern();
        if (firstFrame == std::chrono::steady_clock::time_point{} &&
            HasShownFirstFrame(daemon_->Process().Stderr()))
          firstFrame = std::chrono::steady_clock::now();
        return shown || (firstFrame != std::chrono::steady_clock::time_point{} &&
                         std::chrono::steady_clock::now() > firstFrame + std::chrono::seconds(3));
      },
      kRun, milliseconds(5));
  EXPECT_TRUE(shown) << "the opening did not start from the desktop picture (quarters now "
                     << std::hex << x_->Pixel(0, kQuarterX[0], kQuarterY[0]) << " "
                     << x_->Pixel(0, kQuarterX[3], kQuarterY[3]) << std::dec << "); stderr:\n"
                     << daemon_->Process().Stderr();
}

// ---- Two monitors ------------------------------------------------------------------------------

constexpr int kMonitorW = 1280;
constexpr int kMonitorH = 1024;

// Two monitors side by side, the left one holding Xvfb's output, so that the server lists just
// these two and the daemon makes a window on each, with a picture of each window's own.
class XScreenSaverTwoMonitors : public XScreenSaverE2E {
 protected:
  XScreenSaverTwoMonitors()
      : XScreenSaverE2E(
            Screen{2 * kMonitorW, kMonitorH, {"*L 1280x1024+0+0 screen", "R 1280x1024+1280+0"}}) {}
};

// Each hack's opening starts from its own monitor's desktop, the second monitor's included.
TEST_F(XScreenSaverTwoMonitors, EachMonitorOpensFromItsOwnDesktop) {
  // The hacks' clocks stand still at the opening's start, so every frame shows the desktop.
  daemon_->SetEnvironment("QRXLOGO_FAKE_TIME", "2026-12-15T15:30:00");
  daemon_->SetEnvironment("QRXLOGO_FAKE_CLOCK_FROZEN", "1");
  const Image desktop = Pattern(2 * kMonitorW, kMonitorH);
  x_->PaintRoot(desktop);
  std::string why;
  ASSERT_TRUE(daemon_->Start(&why)) << why;
  ASSERT_TRUE(daemon_->Command("-activate"));
  std::vector<pid_t> hacks;
  ASSERT_TRUE(WaitFor([&] { return (hacks = ProcessesOf(hack_)).size() == 2; }, kStart))
      << "the daemon started " << hacks.size() << " hacks for two monitors:\n"
      << daemon_->Process().Stderr();

  // The daemon has blanked both monitors, so the desktop can only come back through the hacks.
  std::string mismatch[2];
  Image shown;
  const bool both = WaitFor(
      [&] {
        shown = x_->Grab();
        bool ok = true;
        for (int i = 0; i < 2; ++i)
          ok &= ShowsPatternPart(Crop(shown, i * kMonitorW, 0, kMonitorW, kMonitorH), desktop,
                                 i * kMonitorW, 0, &mismatch[i]);
        return ok;
      },
      kRun, milliseconds(50));
  KeepPicture(shown, "xscreensaver-two-monitors-first-frames");
  EXPECT_TRUE(both) << "left: " << mismatch[0] << "; right: " << mismatch[1] << "; stderr:\n"
                    << daemon_->Process().Stderr();

  const XWindow saverWindow =
      std::strtoul(EnvironmentValue(hacks[0], "XSCREENSAVER_WINDOW").c_str(), nullptr, 0);
  const XScreenSaverDaemon::EndingSaid before = daemon_->Said();
  ASSERT_TRUE(daemon_->Command("-deactivate"));
  ASSERT_TRUE(daemon_->AwaitHacksSignalled(before, *x_, saverWindow, kWindow))
      << daemon_->Process().Stderr();
  for (pid_t hack : hacks)
    EXPECT_TRUE(WaitFor([&] { return Ended(hack); }, kEndLimit, milliseconds(5)))
        << DescribeProcess(hack);
}

}  // namespace
}  // namespace e2e
