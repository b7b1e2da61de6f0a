// The real qrxlogo with XScreenSaver's flags: the answers on the console (help, version, bad
// flags, with no display needed), and what the flags change on screen in a host's window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr const char* kSettingsFile = "Veltran/Screen Saver QRX Logo/qrxlogo.ini";
constexpr milliseconds kConsoleTimeout(10000);
constexpr milliseconds kStartTimeout(15000);
// The opening lasts ten seconds; a loaded two-core machine adds to it.
constexpr milliseconds kOpeningTimeout(25000);
constexpr milliseconds kEndTimeout(3000);

// Runs the program with no display at all: the console answers must not need one.
RunResult RunOnTheConsole(const Sandbox& sandbox, std::vector<std::string> args) {
  ProcessOptions o;
  o.path = QRXLOGO_PATH;
  o.args = std::move(args);
  o.env = sandbox.Env();
  o.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW"};
  return RunProgram(o, kConsoleTimeout);
}

TEST(FlagsConsole, HelpListsEveryForm) {
  Sandbox sandbox;
  for (const char* help : {"--help", "-help", "-h"}) {
    SCOPED_TRACE(help);
    const RunResult r = RunOnTheConsole(sandbox, {help});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* form : {"/s", "/p <id>", "/c", "/c:<id>", "-root", "-window-id <id>",
                             "-background <", "-pendulous", "-no-pendulous", "-fps", "-delay <",
                             "--snapshot <", "--help", "--version"}) {
      EXPECT_NE(r.out.find(form), std::string::npos) << "no " << form << " in:\n" << r.out;
    }
  }
}

TEST(FlagsConsole, VersionIsPrinted) {
  Sandbox sandbox;
  const RunResult r = RunOnTheConsole(sandbox, {"--version"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string("QRX Logo ") + QRXLOGO_VERSION + "\n");
}

// A bad flag is named on stderr with a pointer to --help; the program ends with status 2 and
// writes nothing.
TEST(FlagsConsole, BadFlagsEndWithAMessage) {
  Sandbox sandbox;
  const std::string stored = "[Options]\nBackgroundColor=3368601\n";
  ASSERT_TRUE(sandbox.WriteConfigFile(kSettingsFile, stored));
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"-root", "-background", "nosuchcolour"}, "\"nosuchcolour\" nav krāsa"},
      {{"-root", "-delay", "soon"}, "\"soon\" nav pauze"},
      {{"-root", "-delay"}, "Karodziņam \"-delay\" trūkst vērtības."},
      {{"/s", "-frobnicate"}, "Nezināms karodziņš \"-frobnicate\"."},
      {{"-fps"}, "Nav norādīts, kur zīmēt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunResult r = RunOnTheConsole(sandbox, c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qrxlogo --help"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_EQ(sandbox.ReadConfigFile(kSettingsFile), stored);
}

class FlagsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = XvfbServer::Start(1024, 768, &why_).release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << "needs Xvfb: " << why_;
    std::string why;
    x_ = XClient::Open(server_->DisplayName(), &why);
    ASSERT_NE(x_, nullptr) << why;
  }

  // The program drawing into a fresh host window of 640 x 480.
  std::unique_ptr<ChildProcess> StartInHost(std::vector<std::string> flags, XWindow* host) {
    *host = x_->CreateHostWindow(60, 40, kHostW, kHostH, 0xFF0000);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", *host);
    flags.insert(flags.begin(), {"-window-id", hex});
    std::string why;
    auto p =
        ChildProcess::Start(sandbox_.Program(QRXLOGO_PATH, flags, server_->DisplayName()), &why);
    EXPECT_NE(p, nullptr) << why;
    if (p && !WaitFor([&] { return x_->ViewableChildren(*host).size() == 1; }, kStartTimeout)) {
      ADD_FAILURE() << "nothing drawn in the host; stderr:\n" << p->Stderr();
      return nullptr;
    }
    return p;
  }

  // The window's corners once the opening has given way to the background.
  bool WaitForCorners(XWindow host, uint32_t rgb) {
    return WaitFor(
        [&] {
          return x_->Pixel(host, 2, 2) == rgb && x_->Pixel(host, kHostW - 3, 2) == rgb &&
                 x_->Pixel(host, kHostW - 3, kHostH - 3) == rgb;
        },
        kOpeningTimeout, milliseconds(200));
  }

  void End(std::unique_ptr<ChildProcess> p, XWindow host) {
    p->Terminate();
    p->WaitExit(kEndTimeout);
    x_->DestroyWindow(host);
  }

  static constexpr int kHostW = 640;
  static constexpr int kHostH = 480;
  static XvfbServer* server_;
  static std::string why_;
  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
};

XvfbServer* FlagsE2E::server_ = nullptr;
std::string FlagsE2E::why_;

// -background wins over the stored colour for this run, and the stored one stays as it was.
TEST_F(FlagsE2E, BackgroundFlagWinsOverTheStoredColourAndIsNotWritten) {
  const std::string stored = "[Options]\nBackgroundColor=3368601\n";  // 0x996633
  ASSERT_TRUE(sandbox_.WriteConfigFile(kSettingsFile, stored));
  struct Case {
    std::vector<std::string> flags;
    uint32_t rgb;
  } cases[] = {
      {{"-background", "#204060"}, 0x204060},
      {{"--background", "navy"}, 0x000080},
      {{}, 0x996633},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.empty() ? "stored" : c.flags[1]);
    XWindow host = 0;
    auto p = StartInHost(c.flags, &host);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(WaitForCorners(host, c.rgb)) << std::hex << x_->Pixel(host, 2, 2);
    End(std::move(p), host);
  }
  EXPECT_EQ(sandbox_.ReadConfigFile(kSettingsFile), stored);
}

// -fps: white text in the lower-left corner, where without it there is only the background.
TEST_F(FlagsE2E, FpsReadoutShowsInTheLowerLeftCorner) {
  // Left of and below the logo at this size; the readout's three lines fall inside.
  constexpr int kCornerW = 100, kCornerH = 60;
  for (const bool fps : {false, true}) {
    SCOPED_TRACE(fps ? "-fps" : "without");
    XWindow host = 0;
    auto p =
        StartInHost(fps ? std::vector<std::string>{"-fps"} : std::vector<std::string>{}, &host);
    ASSERT_NE(p, nullptr);
    Image corner;
    auto grab = [&] {
      corner = x_->Grab(host, 0, kHostH - kCornerH, kCornerW, kCornerH);
      return corner.Count(0x666666) + corner.Count(0xFFFFFF) > size_t(kCornerW) * kCornerH / 2;
    };
    // Once the opening's picture has moved away, the corner is background (and text).
    ASSERT_TRUE(WaitFor(grab, kOpeningTimeout, milliseconds(200))) << p->Stderr();
    if (fps) {
      EXPECT_TRUE(
          WaitFor([&] { return grab() && corner.Count(0xFFFFFF) > 100; }, milliseconds(3000)));
    } else {
      EXPECT_FALSE(
          WaitFor([&] { return grab() && corner.Count(0xFFFFFF) > 0; }, milliseconds(1500)));
    }
    End(std::move(p), host);
  }
}

}  // namespace
}  // namespace e2e
