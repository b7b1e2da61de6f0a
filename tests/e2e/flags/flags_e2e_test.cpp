// The real qrxlogo with XScreenSaver's flags: the answers on the console (help, version, bad
// flags, with no display needed), and what the flags change on screen in a host's window.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/frame_counts.h"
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

// A bad flag, or a host window id that is missing or no number, is named on stderr with a
// pointer to --help; the program ends with status 2 and writes nothing.
TEST_F(FlagsConsole, BadFlagsEndWithAMessage) {
  const std::string stored = "[Options]\nBackgroundColor=3368601\n";
  ASSERT_TRUE(sandbox_.WriteConfigFile(kSettingsFile, stored));
  struct Case {
    std::vector<std::string> args;
    std::string said;
    const char* xscreensaverWindow = nullptr;
  } cases[] = {
      {{"-root", "-background", "nosuchcolour"}, "\"nosuchcolour\" nav krāsa"},
      {{"-root", "-delay", "soon"}, "\"soon\" nav pauze"},
      {{"-root", "-delay"}, "Karodziņam \"-delay\" trūkst vērtības."},
      // A pause longer than the longest a screen saver can use.
      {{"-root", "-delay", "1000001"}, "\"-delay\" pauze \"1000001\" ir par garu"},
      {{"/s", "-delay", "5000000"}, "\"-delay\" pauze \"5000000\" ir par garu"},
      {{"/s", "--delay", "2147483647"}, "\"--delay\" pauze \"2147483647\" ir par garu"},
      {{"/s", "-frobnicate"}, "Nezināms karodziņš \"-frobnicate\"."},
      {{"-fps"}, "Nav norādīts, kur zīmēt"},
      {{"-window-id", "abc"}, "-window-id \"abc\" nav loga id"},
      {{"-window-id", ""}, "-window-id \"\" nav loga id"},
      {{"-window-id", "0x1g"}, "-window-id \"0x1g\" nav loga id"},
      {{"-window-id", "-5"}, "-window-id \"-5\" nav loga id"},
      {{"-window-id", "0x"}, "-window-id \"0x\" nav loga id"},
      {{"/p"}, "Aiz \"/p\" trūkst loga id."},
      {{"/p", "abc"}, "/p \"abc\" nav loga id"},
      {{"/p", "-1"}, "/p \"-1\" nav loga id"},
      {{"/p", "0x50d"}, "/p \"0x50d\" nav loga id"},
      {{"-root"}, "XSCREENSAVER_WINDOW \"garbage\" nav loga id", "garbage"},
      {{"-root"}, "XSCREENSAVER_WINDOW \"0\" nav loga id", "0"},
      {{"-root"}, "XSCREENSAVER_WINDOW \"-1\" nav loga id", "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back() + " " +
                 (c.xscreensaverWindow ? c.xscreensaverWindow : ""));
    ProcessOptions o = ConsoleOptions(c.args);
    if (c.xscreensaverWindow) o.env["XSCREENSAVER_WINDOW"] = c.xscreensaverWindow;
    const RunResult r = RunProgram(o, kStart);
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

// -delay: the time between frames, as XScreenSaver gives it to its hacks (microseconds); the
// frames are counted where they are handed to the window.
TEST_F(FlagsE2E, DelayFlagSetsTheTimeBetweenFrames) {
  const XWindow host = x_->CreateHostWindow(60, 40, 160, 120, 0xFF0000);
  const struct {
    const char* delay;
    double perSecond;
  } cases[] = {{"50000", 20.0}, {"100000", 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("-delay ") + c.delay);
    const std::string report = sandbox_.Root() + "/frames-" + c.delay;
    ProcessOptions o = Options({"-window-id", HexId(host), "-delay", c.delay});
    CountFrames(&o, report, milliseconds(1000), milliseconds(4000));
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    FrameCounts counts;
    ASSERT_TRUE(
        WaitFor([&] { return ReadFrameCounts(report, &counts); }, kStart + kRun, milliseconds(100)))
        << p->Stderr();
    Stop(*p);
    // Never faster; slower only by what a frame costs on a busy machine.
    EXPECT_LE(counts.PerSecond(), c.perSecond * 1.05) << counts.frames << " in " << counts.ms;
    EXPECT_GE(counts.PerSecond(), c.perSecond * 0.7) << counts.frames << " in " << counts.ms;
  }
}

// Where the logo stands: the extent of what differs from the background.
struct Extent {
  int left = 0, top = 0, right = 0, bottom = 0;
};

Extent ExtentOf(const Image& picture, uint32_t background) {
  Extent e{picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) != background) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x + 1);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y + 1);
      }
  return e;
}

// -pendulous swings the logo (its edges move from moment to moment over the swing's five
// seconds); -no-pendulous keeps it still, though the stored option says otherwise.
TEST_F(FlagsE2E, PendulousFlagSwingsTheLogoAndNoPendulousKeepsItStill) {
  StoreOptions("Pendulous=1\n");
  for (const bool swings : {true, false}) {
    SCOPED_TRACE(swings ? "-pendulous" : "-no-pendulous");
    const XWindow host = x_->CreateHostWindow(60, 40, kHostW, kHostH, 0xFF0000);
    // Far from a full minute, when the rings spin whatever the option.
    ProcessOptions o =
        Options({"-window-id", HexId(host), swings ? "-pendulous" : "-no-pendulous"});
    o.env["QRXLOGO_FAKE_TIME"] = "2026-12-15T15:30:05";
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    std::this_thread::sleep_for(kIntroOver);
    // Over half a swing, every quarter of a second: where the logo's left and right edges are.
    int leftmost = kHostW, rightmost = 0, leftEdgeMost = 0, rightEdgeLeast = kHostW;
    for (int i = 0; i < 11; ++i) {
      const Extent e = ExtentOf(x_->Grab(host), kDefaultGrey);
      leftmost = std::min(leftmost, e.left);
      leftEdgeMost = std::max(leftEdgeMost, e.left);
      rightmost = std::max(rightmost, e.right);
      rightEdgeLeast = std::min(rightEdgeLeast, e.right);
      std::this_thread::sleep_for(milliseconds(250));
    }
    const int moved = std::max(leftEdgeMost - leftmost, rightmost - rightEdgeLeast);
    if (swings)
      EXPECT_GE(moved, 10) << "the edges moved by " << moved << " pixels at most";
    else
      EXPECT_EQ(moved, 0) << "the edges moved by " << moved << " pixels";
    End(std::move(p), host);
  }
}

}  // namespace
}  // namespace e2e
