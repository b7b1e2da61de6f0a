// The installed qrxlogo under Debian's real XScreenSaver daemon on a private Xvfb: the daemon
// starts it in its window, the opening grows out of the desktop picture the daemon kept, the
// logo then runs over the background colour, and deactivating ends it with nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"
#include "tests/e2e/xscreensaver/root_pattern.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
// The daemon refuses to run hacks as root; tests that run as root hand it to this user.
constexpr uid_t kDaemonUser = 65534;
constexpr uint32_t kBackground = 0x204060;
// The desktop before blanking: a colour in each quarter of the screen.
constexpr uint32_t kQuarterColours[4] = {0xC03030, 0x30C030, 0x3030C0, 0xC0C030};
constexpr int kQuarterX[4] = {kScreenW / 4, 3 * kScreenW / 4, kScreenW / 4, 3 * kScreenW / 4};
constexpr int kQuarterY[4] = {kScreenH / 4, kScreenH / 4, 3 * kScreenH / 4, 3 * kScreenH / 4};

// Loading Qt and Mesa for a full screen on a busy two-core machine.
constexpr milliseconds kStartTimeout(20000);
// The opening lasts ten seconds.
constexpr milliseconds kOpening(10000);
constexpr milliseconds kOpeningTimeout(25000);
// Deactivation must end the hack within a second; the margin covers the daemon's own steps.
constexpr milliseconds kEndTimeout(1500);

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The processes whose program file is this one.
std::vector<pid_t> ProcessesOf(const fs::path& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec2;
    if (fs::read_symlink(e.path() / "exe", ec2) == program) pids.push_back(std::stoi(name));
  }
  return pids;
}

// Gone, or a zombie waiting for the daemon to reap it.
bool Ended(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::string EnvironmentValue(pid_t pid, const std::string& name) {
  const std::string env = ReadText("/proc/" + std::to_string(pid) + "/environ");
  std::istringstream in(env);
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  return {};
}

// The private folders these tests make for the daemon's user (kept out of the scan: the tests
// run in parallel, and another test's folder comes and goes while this one runs).
constexpr const char kFixturePrefix[] = "qrx-xss-";

// What the daemon's user owns in the places where temporary files go.
std::set<std::string> TemporaryFilesOf(uid_t uid, const std::vector<fs::path>& places) {
  std::set<std::string> files;
  for (const fs::path& place : places) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             place, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it.depth() == 0 && it->path().filename().string().rfind(kFixturePrefix, 0) == 0) {
        it.disable_recursion_pending();
        continue;
      }
      struct stat st {};
      if (lstat(it->path().c_str(), &st) == 0 && st.st_uid == uid) files.insert(it->path());
    }
  }
  return files;
}

// The four quarters, as the desktop the daemon will blank.
bool PaintRootPattern(const std::string& display) {
  std::vector<SolidRect> quarters;
  for (int i = 0; i < 4; ++i)
    quarters.push_back({(i % 2) * kScreenW / 2, (i / 2) * kScreenH / 2, kScreenW / 2, kScreenH / 2,
                        kQuarterColours[i]});
  return PaintRoot(display, kScreenW, kScreenH, quarters);
}

class XScreenSaverE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xscreensaver", "xscreensaver-command"}) {
      if (FindOnPath(tool).empty())
        GTEST_SKIP() << "needs Debian's xscreensaver (apt-get install xscreensaver): no " << tool;
    }
    asRoot_ = geteuid() == 0;
    if (asRoot_ && FindOnPath("setpriv").empty())
      GTEST_SKIP() << "running as root needs setpriv to start the daemon as another user";
    uid_ = asRoot_ ? kDaemonUser : geteuid();

    std::string why;
    server_ = XvfbServer::Start(kScreenW, kScreenH, &why);
    if (!server_) GTEST_SKIP() << "needs Xvfb: " << why;
    x_ = XClient::Open(server_->DisplayName(), &why);
    ASSERT_NE(x_, nullptr) << why;

    char dir[] = "/tmp/qrx-xss-XXXXXX";  // kFixturePrefix
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    prefix_ = root_ / "prefix";
    home_ = root_ / "home";
    runtime_ = root_ / "runtime";
    fs::create_directories(home_);
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    program_ = prefix_ / "libexec" / "xscreensaver" / "qrxlogo";

    const std::string install = std::string("'") + CMAKE_COMMAND + "' --install '" + QRX_BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "' > '" +
                                (root_ / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadText(root_ / "install.log");
    ASSERT_TRUE(fs::exists(program_));

    std::ofstream(home_ / ".xscreensaver") << "mode: one\n"
                                              "selected: 0\n"
                                              "lock: False\n"
                                              "splash: False\n"
                                              "fade: False\n"
                                              "unfade: False\n"
                                              "programs: \"QRX Logo\" "
                                           << program_.string() << " -root -background #204060\n";
    for (const fs::path& p : {home_, runtime_, home_ / ".xscreensaver"})
      ASSERT_EQ(chown(p.c_str(), uid_, asRoot_ ? kDaemonUser : getegid()), 0);
  }

  void TearDown() override {
    if (daemon_) {
      daemon_->Terminate();
      daemon_->WaitExit(milliseconds(3000));
    }
    daemon_.reset();
    x_.reset();
    server_.reset();
    if (!root_.empty()) {
      std::error_code ec;
      fs::remove_all(root_, ec);
    }
  }

  // Runs a command as the daemon's user, in its home, on the test's display.
  ProcessOptions AsDaemonUser(const std::string& command, std::vector<std::string> args) const {
    ProcessOptions o;
    if (asRoot_) {
      o.path = FindOnPath("setpriv");
      o.args = {"--reuid=" + std::to_string(kDaemonUser), "--regid=" + std::to_string(kDaemonUser),
                "--clear-groups", "--", FindOnPath(command.c_str())};
      o.args.insert(o.args.end(), args.begin(), args.end());
    } else {
      o.path = FindOnPath(command.c_str());
      o.args = std::move(args);
    }
    o.env = {{"DISPLAY", server_->DisplayName()},
             {"HOME", home_.string()},
             {"XDG_CONFIG_HOME", (home_ / ".config").string()},
             {"XDG_RUNTIME_DIR", runtime_.string()},
             {"PATH", "/usr/bin:/bin"},
             {"QT_LOGGING_RULES", "qrxlogo.*=true"}};
    o.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW",
               "QRXLOGO_FORCE_D3D_FAILURE"};
    o.workdir = home_.string();
    return o;
  }

  // xscreensaver-command with one request; true when the daemon took it.
  bool Command(const char* request) {
    const RunResult r =
        RunProgram(AsDaemonUser("xscreensaver-command", {request}), milliseconds(10000));
    return r.exitCode == 0;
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
    ASSERT_TRUE(PaintRootPattern(server_->DisplayName()));
    ASSERT_TRUE(QuartersShowThePattern());
    std::string why;
    daemon_ = ChildProcess::Start(AsDaemonUser("xscreensaver", {"-no-splash"}), &why);
    ASSERT_NE(daemon_, nullptr) << why;
    ASSERT_TRUE(WaitFor([&] { return Command("-version"); }, milliseconds(15000)))
        << "the daemon did not answer:\n"
        << daemon_->Stderr();
    *filesBefore = TemporaryFilesOf(uid_, TemporaryPlaces());

    ASSERT_TRUE(Command("-activate"));
    *hack = 0;
    const auto activated = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<pid_t> pids = ProcessesOf(program_);
          if (pids.size() == 1) *hack = pids[0];
          return *hack != 0;
        },
        kStartTimeout))
        << "the daemon did not start qrxlogo:\n"
        << daemon_->Stderr();
    // The environment can be read once the program has started from it.
    std::string hostWindow;
    ASSERT_TRUE(WaitFor(
        [&] { return !(hostWindow = EnvironmentValue(*hack, "XSCREENSAVER_WINDOW")).empty(); },
        milliseconds(3000)))
        << "XSCREENSAVER_WINDOW is not set";
    *host = std::strtoul(hostWindow.c_str(), nullptr, 0);
    openingOver_ = activated + kOpening;
  }

  std::vector<fs::path> TemporaryPlaces() const { return {"/tmp", "/dev/shm", runtime_}; }

  bool asRoot_ = false;
  uid_t uid_ = 0;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XClient> x_;
  fs::path root_, prefix_, home_, runtime_, program_;
  std::unique_ptr<ChildProcess> daemon_;
  std::chrono::steady_clock::time_point openingOver_;  // at the soonest
};

TEST_F(XScreenSaverE2E, RunsUnderTheDaemonAndEndsWithIt) {
  pid_t hack = 0;
  XWindow host = 0;
  std::set<std::string> filesBefore;
  ASSERT_NO_FATAL_FAILURE(Activate(&hack, &host, &filesBefore));

  // Started in the daemon's window, as the daemon's user.
  struct stat st {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(hack)).c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid_);
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const WindowInfo& w : x_->ViewableChildren(host))
          if (w.width == kScreenW && w.height == kScreenH) return true;
        return false;
      },
      kStartTimeout))
      << "nothing of ours fills the daemon's window";

  // After the opening: the background beside the logo, the logo in the middle.
  std::this_thread::sleep_until(openingOver_);
  constexpr int kStrip = 100;
  EXPECT_TRUE(WaitFor(
      [&] {
        return x_->Grab(0, 0, 0, kStrip, kScreenH).Count(kBackground) ==
                   size_t(kStrip) * kScreenH &&
               x_->Grab(0, kScreenW - kStrip, 0, kStrip, kScreenH).Count(kBackground) ==
                   size_t(kStrip) * kScreenH;
      },
      kOpeningTimeout, milliseconds(200)))
      << "no background beside the logo; stderr:\n"
      << daemon_->Stderr();
  const Image middle = x_->Grab(0, kScreenW / 2 - 150, kScreenH / 2 - 150, 300, 300);
  EXPECT_LT(middle.Count(kBackground), size_t(300) * 300 * 9 / 10) << "no logo in the middle";

  // Deactivation ends it within a second, leaving no window, no process and no temporary file.
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(Command("-deactivate"));
  EXPECT_TRUE(WaitFor([&] { return Ended(hack); }, kEndTimeout, milliseconds(5)))
      << "still running "
      << std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - asked).count()
      << " ms after -deactivate";
  EXPECT_TRUE(WaitFor([&] { return x_->WindowsOfPid(hack).empty(); }, kEndTimeout));
  EXPECT_FALSE(x_->Exists(host) && !x_->ViewableChildren(host).empty());
  EXPECT_TRUE(ProcessesOf(program_).empty());
  const std::set<std::string> filesAfter = TemporaryFilesOf(uid_, TemporaryPlaces());
  for (const std::string& f : filesAfter) EXPECT_TRUE(filesBefore.count(f)) << "left behind: " << f;
}

// Input belongs to the daemon: a key pressed over the saver reaches it, and it ends the saver.
TEST_F(XScreenSaverE2E, KeyPressGoesToTheDaemon) {
  pid_t hack = 0;
  XWindow host = 0;
  std::set<std::string> filesBefore;
  ASSERT_NO_FATAL_FAILURE(Activate(&hack, &host, &filesBefore));
  ASSERT_TRUE(WaitFor([&] { return !x_->ViewableChildren(host).empty(); }, kStartTimeout));
  // The daemon may still be taking the keyboard when the saver shows: a key every half second.
  EXPECT_TRUE(WaitFor(
      [&] {
        x_->TapKey("a");
        return WaitFor([&] { return Ended(hack); }, milliseconds(500), milliseconds(10));
      },
      milliseconds(10000), milliseconds(0)))
      << daemon_->Stderr();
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
            daemon_->Stderr().find("First frame presented") != std::string::npos)
          firstFrame = std::chrono::steady_clock::now();
        return shown || (firstFrame != std::chrono::steady_clock::time_point{} &&
                         std::chrono::steady_clock::now() > firstFrame + std::chrono::seconds(3));
      },
      milliseconds(60000), milliseconds(5));
  EXPECT_TRUE(shown) << "the opening did not start from the desktop picture (quarters now "
                     << std::hex << x_->Pixel(0, kQuarterX[0], kQuarterY[0]) << " "
                     << x_->Pixel(0, kQuarterX[3], kQuarterY[3]) << std::dec << "); stderr:\n"
                     << daemon_->Stderr();
}

}  // namespace
}  // namespace e2e
