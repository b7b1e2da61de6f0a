// Our program as mate-screensaver's theme, as MATE desktops run it: the installed desktop entry
// names it, the daemon starts it in its window with only a handful of variables, it draws the
// logo there, and deactivating ends it; once the daemon has gone, nothing of the session is left.
// On Xvfb the daemon covers only the monitor that holds the output, so with two monitors it makes
// one window, on that monitor.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/host_processes.h"
#include "tests/support/host_user.h"
#include "tests/support/mate_screensaver.h"
#include "tests/support/pictures.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kMonitorW = 1280;
constexpr int kMonitorH = 1024;

class MateScreensaverE2E : public ProgramTest {
 protected:
  MateScreensaverE2E() : ProgramTest({2 * kMonitorW, kMonitorH}, ServerKind::kTestXvfb) {}

  void SetUp() override {
    if (const std::string missing = MateScreensaver::Missing(); !missing.empty())
      GTEST_SKIP() << "needs " << missing;
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The desktop entry as an install lays it out; the program with its model beside it, to
    // stand among the installed savers.
    std::string why;
    ASSERT_FALSE(InstallTheBuild(sandbox_.Root() + "/prefix", &why).empty()) << why;
    const std::string saver = sandbox_.CopyOfProgram(ProgramPath(), true);
    ASSERT_FALSE(saver.empty());
    saverFolder_ = fs::path(saver).parent_path();
  }

  void TearDown() override {
    mate_.reset();
    ProgramTest::TearDown();
  }

  // Our live processes of this run: the daemon passes HOME on, which is this test's own.
  std::vector<pid_t> Savers() const {
    std::vector<pid_t> savers;
    for (pid_t pid : ProcessesWithEnvironment("HOME", sandbox_.Home()))
      if (ProcessName(pid) == "qrxlogo") savers.push_back(pid);
    return savers;
  }

  // The logo in the middle of the window, the background colour in strips at its sides.
  bool DrawsTheLogo(const WindowInfo& w) {
    constexpr int kStrip = 100;
    const size_t strip = size_t(kStrip) * w.height;
    const Image middle = x_->Grab(w.id, w.width / 2 - 200, w.height / 2 - 200, 400, 400);
    return x_->Grab(w.id, 0, 0, kStrip, w.height).Count(kDefaultGrey) == strip &&
           x_->Grab(w.id, w.width - kStrip, 0, kStrip, w.height).Count(kDefaultGrey) == strip &&
           middle.Count(kDefaultGrey) < size_t(400) * 400 * 9 / 10;
  }

  std::vector<fs::path> TemporaryPlaces() const {
    return {"/tmp", "/dev/shm", sandbox_.RuntimeDir()};
  }

  std::string saverFolder_;
  std::unique_ptr<MateScreensaver> mate_;
};

TEST_F(MateScreensaverE2E, DrawsInTheDaemonsWindowAndEndsWhenDeactivated) {
  const struct {
    const char* name;
    std::vector<std::string> monitors;
    int width;  // of the daemon's window
  } cases[] = {
      {"one monitor", {}, 2 * kMonitorW},
      {"two monitors", {"*L 1280x1024+0+0 screen", "R 1280x1024+1280+0"}, kMonitorW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    ASSERT_TRUE(Server().SetMonitors(c.monitors, &why)) << why;
    x_->PaintRoot(Pattern(2 * kMonitorW, kMonitorH));
    mate_ = std::make_unique<MateScreensaver>(sandbox_, Display());
    ASSERT_TRUE(mate_->Start(saverFolder_, sandbox_.Root() + "/prefix/share", &why)) << why;
    const std::set<std::string> filesBefore = TemporaryFilesOf(mate_->Uid(), TemporaryPlaces());
    ASSERT_TRUE(mate_->Command("--activate"));

    std::vector<pid_t> savers;
    ASSERT_TRUE(WaitFor([&] { return (savers = Savers()).size() == 1; }, kStart))
        << "no saver started; the daemon's stderr:\n"
        << mate_->Process().Stderr();
    // What the daemon gives: its window and a few variables, no runtime folder.
    const pid_t saver = savers[0];
    std::string hostId;
    ASSERT_TRUE(
        WaitFor([&] { return !(hostId = EnvironmentValue(saver, "XSCREENSAVER_WINDOW")).empty(); },
                kWindow));
    EXPECT_TRUE(EnvironmentValue(saver, "XDG_RUNTIME_DIR").empty());
    WindowInfo host;
    ASSERT_TRUE(x_->Info(std::strtoul(hostId.c_str(), nullptr, 0), &host));
    EXPECT_EQ(host.width, c.width);

    // The daemon blanked its window and keeps no picture: the opening starts from black there.
    // (It passes no trace rules on, so the saver's window showing is the sign.)
    EXPECT_TRUE(WaitFor([&] { return !x_->ViewableChildren(host.id).empty(); }, kStart));
    KeepPicture(x_->Grab(), std::string("mate-") + (c.width == kMonitorW ? "two" : "one") +
                                "-monitors-opening");
    EXPECT_TRUE(WaitFor([&] { return DrawsTheLogo(host); }, kOpeningOver, milliseconds(200)))
        << "no logo in the daemon's window; stderr:\n"
        << mate_->Process().Stderr();
    KeepPicture(x_->Grab(),
                std::string("mate-") + (c.width == kMonitorW ? "two" : "one") + "-monitors-logo");

    ASSERT_TRUE(mate_->Command("--deactivate"));
    EXPECT_TRUE(WaitFor([&] { return Ended(saver); }, kEndLimit, milliseconds(5)))
        << "the saver outlived the deactivation";
    EXPECT_TRUE(x_->WindowsOfPid(saver).empty());
    mate_->Stop();
    // Nothing of the session is left: no process that had its home, no temporary file.
    EXPECT_TRUE(
        WaitFor([&] { return ProcessesWithEnvironment("HOME", sandbox_.Home()).empty(); }, kExit));
    for (const std::string& f : LeftBehind(mate_->Uid(), TemporaryPlaces(), filesBefore))
      ADD_FAILURE() << "left behind: " << f;
    mate_.reset();
  }
}

}  // namespace
}  // namespace e2e
