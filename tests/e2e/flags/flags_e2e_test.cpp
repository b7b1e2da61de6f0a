// The real qrxlogo with XScreenSaver's flags: the answers on the console (help, version, bad
// flags, with no display needed), and what the flags change on screen in a host's window.
#include <string>
#include <vector>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

// The program with no display at all: the console answers must not need one.
class FlagsConsole : public ProgramTest {
 protected:
  FlagsConsole() : ProgramTest({}, ServerKind::kNone) {}
  RunResult RunOnTheConsole(std::vector<std::string> args) {
    return RunProgram(ConsoleOptions(std::move(args)), kStart);
  }
};

TEST_F(FlagsConsole, HelpListsEveryForm) {
  for (const char* help : {"--help", "-help", "-h"}) {
    SCOPED_TRACE(help);
    const RunResult r = RunOnTheConsole({help});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* form : {"/s", "/p <id>", "/c", "/c:<id>", "-root", "-window-id <id>",
                             "-background <", "-pendulous", "-no-pendulous", "-fps", "-delay <",
                             "--snapshot <", "--help", "--version"}) {
      EXPECT_NE(r.out.find(form), std::string::npos) << "no " << form << " in:\n" << r.out;
    }
  }
}

TEST_F(FlagsConsole, VersionIsPrinted) {
  const RunResult r = RunOnTheConsole({"--version"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string("QRX Logo ") + QRXLOGO_VERSION + "\n");
}

// A bad flag is named on stderr with a pointer to --help; the program ends with status 2 and
// writes nothing.
TEST_F(FlagsConsole, BadFlagsEndWithAMessage) {
  const std::string stored = "[Options]\nBackgroundColor=3368601\n";
  ASSERT_TRUE(sandbox_.WriteConfigFile(kSettingsFile, stored));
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
    const RunResult r = RunOnTheConsole(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qrxlogo --help"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_EQ(sandbox_.Settings(), stored);
}

class FlagsE2E : public ProgramTest {
 protected:
  FlagsE2E() : ProgramTest({1024, 768}) {}

  // The program drawing into a fresh host window of 640 x 480.
  std::unique_ptr<ChildProcess> StartInHost(std::vector<std::string> flags, XWindow* host) {
    *host = x_->CreateHostWindow(60, 40, kHostW, kHostH, 0xFF0000);
    auto p = StartInWindow(*host, std::move(flags));
    if (p && !WaitFor([&] { return x_->ViewableChildren(*host).size() == 1; }, kStart)) {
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
        kOpeningOver, milliseconds(200));
  }

  void End(std::unique_ptr<ChildProcess> p, XWindow host) {
    Stop(*p);
    x_->DestroyWindow(host);
  }

  static constexpr int kHostW = 640;
  static constexpr int kHostH = 480;
};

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
  EXPECT_EQ(sandbox_.Settings(), stored);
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
      return corner.Count(kDefaultGrey) + corner.Count(0xFFFFFF) > size_t(kCornerW) * kCornerH / 2;
    };
    // Once the opening's picture has moved away, the corner is background (and text).
    ASSERT_TRUE(WaitFor(grab, kOpeningOver, milliseconds(200))) << p->Stderr();
    if (fps) {
      EXPECT_TRUE(WaitFor([&] { return grab() && corner.Count(0xFFFFFF) > 100; }, kRepaint));
    } else {
      EXPECT_FALSE(
          WaitFor([&] { return grab() && corner.Count(0xFFFFFF) > 0; }, milliseconds(1500)));
    }
    End(std::move(p), host);
  }
}

}  // namespace
}  // namespace e2e
