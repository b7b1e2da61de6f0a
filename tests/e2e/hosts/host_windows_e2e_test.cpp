// The real qrxlogo inside host windows that misbehave, under a private Xvfb: ids that name
// nothing it can draw in (a pixmap, an input-only window), and hosts destroyed while the preview
// starts, opens or runs. Each ends with status 0, at once, with nothing for the sanitizers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// Loading Qt and Mesa on a shared 2-core machine (longer under the sanitizers).
constexpr milliseconds kStartTimeout(20000);
// A vanished host ends the preview well under 200 ms on an idle machine; the margin covers two
// busy cores and the sanitizers' own teardown.
constexpr milliseconds kHostGoneTimeout(1000);

std::string Hex(XWindow id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

class HostWindowsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = XvfbServer::Start(1280, 1024, &why_).release(); }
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

  std::unique_ptr<ChildProcess> Start(std::vector<std::string> args) {
    ProcessOptions o = sandbox_.Program(QRXLOGO_PATH, std::move(args), server_->DisplayName());
    o.env["QT_LOGGING_RULES"] = "qrxlogo.Saver=true";
    std::string why;
    auto p = ChildProcess::Start(o, &why);
    EXPECT_NE(p, nullptr) << why;
    return p;
  }

  static bool FirstFrameShown(ChildProcess& p) {
    return WaitFor([&] { return p.Stderr().find("First frame presented") != std::string::npos; },
                   kStartTimeout, milliseconds(5));
  }

  static void ExpectCleanEnd(ChildProcess& p) {
    EXPECT_EQ(p.ExitCode(), 0) << "signal " << p.TermSignal() << "; stderr:\n" << p.Stderr();
    EXPECT_EQ(SanitizerReport(p.Stderr()), "");
  }

  static XvfbServer* server_;
  static std::string why_;
  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
};

XvfbServer* HostWindowsE2E::server_ = nullptr;
std::string HostWindowsE2E::why_;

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
      {"a pixmap as -window-id", {"-window-id", Hex(pixmap)}},
      {"an input-only window as /p", {"/p", std::to_string(inputOnly)}},
      {"an input-only window as -window-id", {"-window-id", Hex(inputOnly)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = Start(c.args);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->WaitExit(kStartTimeout)) << "still running";
    ExpectCleanEnd(*p);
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
    auto p = Start({"-window-id", Hex(host)});
    ASSERT_NE(p, nullptr);
    if (c.afterFirstFrame) {
      ASSERT_TRUE(FirstFrameShown(*p)) << p->Stderr();
    }
    std::this_thread::sleep_for(c.delay);
    x_->DestroyWindow(host);
    // While it starts, the program first finishes setting up the device it was making.
    ASSERT_TRUE(p->WaitExit(c.afterFirstFrame ? kHostGoneTimeout : kStartTimeout))
        << "still running; stderr:\n"
        << p->Stderr();
    ExpectCleanEnd(*p);
  }
}

}  // namespace
}  // namespace e2e
