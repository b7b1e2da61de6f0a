// The real qrxlogo under a private Xvfb: its switches, the full-screen saver window and how it
// ends, the preview inside a host window, and no display at all (starts that fail on a display
// are in tests/e2e/failures).
#include <QDir>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "Saver/CommandLine.h"
#include "Saver/TraceLines.h"
#include "platform/d3d9/gl/gl_trace.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

class SaverE2E : public ProgramTest {
 protected:
  SaverE2E() : ProgramTest({kScreenW, kScreenH}) {}

  // Runs check on the program in each mode that draws (the saver, a preview, XScreenSaver's
  // window, the dialog's preview), with the device's trace on, and stops it after.
  void InEveryModeThatDraws(const std::function<void(ChildProcess&)>& check) {
    const XWindow host = x_->CreateHostWindow(50, 40, 300, 200, 0xFF0000);
    const struct {
      const char* name;
      std::vector<std::string> args;
    } cases[] = {{"the saver", {"/s"}},
                 {"a preview", {"/p", std::to_string(host)}},
                 {"XScreenSaver's window", {"-window-id", HexId(host)}},
                 {"the dialog's preview", {"/c"}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ProcessOptions o = Options(c.args);
      o.env["QT_LOGGING_RULES"] += ";qrxlogo.d3d9gl.debug=true";
      auto p = StartWith(o);
      ASSERT_NE(p, nullptr);
      check(*p);
      Stop(*p);
    }
    x_->DestroyWindow(host);
  }
};

// ---- The command line ---------------------------------------------------------------------------

TEST_F(SaverE2E, SaverSwitchesStartTheSaver) {
  for (const char* sw : {"/s", "-s", "s", "/S"}) {
    SCOPED_TRACE(sw);
    auto p = Start({sw});
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(WaitForFullScreen(*p)) << p->Stderr();
    Stop(*p);
  }
}

// Nothing to do: the program ends at once and opens no window. A switch it does not know is no
// job and nothing is wrong; a preview without a window to draw in is the host's mistake, named
// on stderr with status 2.
TEST_F(SaverE2E, UnrecognisedSwitchesEndAtOnceWithoutAWindow) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"/s:5"}, 0, ""},
      {{"-c:1234"}, 0, ""},
      {{"/a", "1234"}, 0, ""},
      {{"/p"}, 2, "Aiz \"/p\" trūkst loga id."},
      {{"/p", "0"}, 2, "/p \"0\" nav loga id"},
      {{"/p", "123456789"}, 2, "Logs 0x75bcd15 (123456789) nav atrasts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    auto p = Start(c.args);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->WaitExit(kStart)) << "still running";
    EXPECT_EQ(p->ExitCode(), c.status) << p->Stderr();
    EXPECT_NE(p->Stderr().find(c.said), std::string::npos) << p->Stderr();
    EXPECT_TRUE(x_->WindowsOfPid(p->Pid()).empty());
    EXPECT_EQ(p->Stderr().find(kConfigDialogTrace), std::string::npos);
  }
}

// The configuration path opens the dialog (the trace names its owner); Escape cancels it and
// the program ends with status 0.
TEST_F(SaverE2E, ConfigurationSwitchesTakeTheConfigurationPath) {
  const XWindow owner = x_->CreateHostWindow(10, 10, 100, 100, 0x202020);
  const std::string ownerId = std::to_string(owner);
  struct Case {
    std::vector<std::string> args;
    std::string owner;
  } cases[] = {
      {{"/c"}, "0"},
      {{"-C"}, "0"},
      {{"c"}, "0"},
      {{}, "0"},
      {{"/c:" + ownerId}, ownerId},
      {{"/C:" + ownerId}, ownerId},
      {{"/c:"}, "0"},
      {{"/c:abc"}, "0"},
      {{"/c:1234"}, "0"},                        // names no window
      {{"/c:0000000000000000" + ownerId}, "0"},  // longer than a window id can be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no argument)" : c.args[0]);
    auto p = Start(c.args);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(WaitForStderr(*p, kConfigDialogTrace + c.owner + "\n")) << p->Stderr();
    WindowInfo dialog;
    ASSERT_TRUE(WaitForWindow(
        *p, [&](const WindowInfo& w) { return !x_->ViewableChildren(w.id).empty(); }, &dialog))
        << "no dialog; stderr:\n"
        << p->Stderr();
    EXPECT_LT(dialog.width, kScreenW);
    x_->Focus(dialog.id);
    x_->TapKey("Escape");
    ASSERT_TRUE(p->WaitExit(kWindow));
    EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
  }
  x_->DestroyWindow(owner);
}

// ---- The saver window ---------------------------------------------------------------------------

// The window covers the primary screen; once the opening is over, all beside the logo is the
// background colour.
TEST_F(SaverE2E, SaverCoversTheScreenInTheBackgroundColour) {
  struct Case {
    std::string stored;
    uint32_t rgb;
  } cases[] = {
      {"", kDefaultGrey},
      // COLORREF 0x00336699: red 0x99, green 0x66, blue 0x33.
      {"BackgroundColor=3368601\n", 0x996633},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreOptions(c.stored);
    WindowInfo w;
    auto p = StartSaverWithFocus(&w);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(WaitForBackgroundBesideTheLogo(c.rgb, 0, 0, kScreenW, kScreenH, 150));
    // The logo itself is drawn in the middle.
    const Image middle = x_->Grab(0, kScreenW / 2 - 200, kScreenH / 2 - 200, 400, 400);
    EXPECT_LT(middle.Count(c.rgb), size_t(400) * 400 * 9 / 10);
    Stop(*p);
  }
}

TEST_F(SaverE2E, CursorOverTheSaverIsBlank) {
  WindowInfo w;
  auto p = StartSaverWithFocus(&w);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(WaitFor([&] { return x_->CursorIsBlank(); }, kWindow));
}

// With EndWithEffect off, each kind of input ends the saver at once, with status 0.
TEST_F(SaverE2E, InputEndsTheSaverAtOnce) {
  struct Case {
    const char* name;
    std::function<void(XClient&)> input;
  } cases[] = {
      {"key", [](XClient& x) { x.TapKey("a"); }},
      {"left button", [](XClient& x) { x.Click(1); }},
      {"right button", [](XClient& x) { x.Click(3); }},
      {"middle button", [](XClient& x) { x.Click(2); }},
      {"one-pixel move", [](XClient& x) { x.MoveBy(1, 0); }},
  };
  StoreOptions("EndWithEffect=0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowInfo w;
    auto p = StartSaverWithFocus(&w);
    ASSERT_NE(p, nullptr);
    c.input(*x_);
    ASSERT_TRUE(p->WaitExit(kEndLimit));
    EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
  }
}

// The window appearing under the pointer reports its position once; that report, and another at
// the same place, do not count as a movement.
TEST_F(SaverE2E, PointerStayingWhereItWasDoesNotEndTheSaver) {
  StoreOptions("EndWithEffect=0\n");
  x_->MoveTo(200, 150);
  WindowInfo w;
  auto p = StartSaverWithFocus(&w);
  ASSERT_NE(p, nullptr);
  x_->MoveTo(200, 150);
  EXPECT_FALSE(p->WaitExit(kQuiet));
  x_->MoveBy(0, 1);
  ASSERT_TRUE(p->WaitExit(kEndLimit));
  EXPECT_EQ(p->ExitCode(), 0);
}

TEST_F(SaverE2E, FocusMovingElsewhereEndsTheSaver) {
  WindowInfo w;
  auto p = StartSaverWithFocus(&w);
  ASSERT_NE(p, nullptr);
  const XWindow other = x_->CreateHostWindow(0, 0, 50, 50, 0x000000);
  x_->Focus(other);
  ASSERT_TRUE(p->WaitExit(kEndLimit));
  EXPECT_EQ(p->ExitCode(), 0);
  x_->DestroyWindow(other);
}

TEST_F(SaverE2E, SecondScreenSaverActivationIsIgnored) {
  StoreOptions("EndWithEffect=0\n");
  WindowInfo w;
  auto p = StartSaverWithFocus(&w);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(x_->SendSysCommand(w.id, 0xF140));  // SC_SCREENSAVE
  ASSERT_TRUE(x_->SendSysCommand(w.id, 0xF060));  // SC_CLOSE
  EXPECT_FALSE(p->WaitExit(kQuiet));
  x_->TapKey("space");
  ASSERT_TRUE(p->WaitExit(kEndLimit));
}

// With EndWithEffect on (the default) the first input plays a one-second effect, then the
// window closes; a second key during that second closes it at once.
TEST_F(SaverE2E, ClosingEffectEndsTheSaverAfterASecond) {
  WindowInfo w;
  auto p = StartSaverWithFocus(&w);
  ASSERT_NE(p, nullptr);
  x_->TapKey("a");
  EXPECT_FALSE(p->WaitExit(kClosing - milliseconds(300)));
  ASSERT_TRUE(p->WaitExit(kClosing + milliseconds(1000)));
  EXPECT_EQ(p->ExitCode(), 0);

  p = StartSaverWithFocus(&w);
  ASSERT_NE(p, nullptr);
  x_->TapKey("a");
  x_->TapKey("b");
  ASSERT_TRUE(p->WaitExit(kClosing - milliseconds(300)));
}

// However far apart the frames (-delay at its longest), the first frame shows at once, and a key
// ends the saver within the closing's second: its first frame is drawn at the key and its end
// comes on time, not with the next frame due after it.
TEST_F(SaverE2E, AtTheLongestDelayTheFirstFrameShowsAtOnceAndAKeyEndsTheSaverOnTime) {
  constexpr milliseconds kDelay(kMaxFrameDelayMicroseconds / 1000);
  WindowInfo w;
  auto p = StartSaverWithFocus(&w, {"-delay", std::to_string(kMaxFrameDelayMicroseconds)});
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
  const std::string begun = "First frame begun ";
  const std::string err = p->Stderr();
  const size_t at = err.find(begun);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_LT(std::atol(err.c_str() + at + begun.size()), kDelay.count() / 2) << err;

  // The key comes just after a frame: the next is a whole pause away.
  const auto key = std::chrono::steady_clock::now();
  x_->TapKey("a");
  EXPECT_FALSE(p->WaitExit(kClosing - milliseconds(300)));
  ASSERT_TRUE(p->WaitExit(kClosing + milliseconds(700) -
                          std::chrono::duration_cast<milliseconds>(
                              std::chrono::steady_clock::now() - key)))
      << "still running " << kClosing.count() + 700 << " ms after the key";
  const auto ended = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - key);
  EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
  RecordProperty("key_to_end_ms", static_cast<int>(ended.count()));
  std::printf("-delay %d: the saver ended %lld ms after the key\n", kMaxFrameDelayMicroseconds,
              static_cast<long long>(ended.count()));
}

// ---- The preview --------------------------------------------------------------------------------

TEST_F(SaverE2E, PreviewFillsTheHostFollowsItAndEndsWithIt) {
  constexpr uint32_t kHostRed = 0xFF0000;
  const XWindow host = x_->CreateHostWindow(100, 80, 320, 240, kHostRed);
  auto p = StartPreview(host);
  ASSERT_NE(p, nullptr);

  // Filled: a child of the host's size, and none of the host's own red left showing.
  auto filled = [&](int w, int h) {
    const std::vector<WindowInfo> children = x_->ViewableChildren(host);
    if (children.size() != 1 || children[0].width != w || children[0].height != h) return false;
    const Image img = x_->Grab(host);
    return img.width == w && img.height == h && img.Count(kHostRed) == 0;
  };
  EXPECT_TRUE(WaitFor([&] { return filled(320, 240); }, kStart)) << p->Stderr();

  x_->ResizeWindow(host, 400, 300);
  EXPECT_TRUE(WaitFor([&] { return filled(400, 300); }, kRepaint));

  // After the opening, the preview's corners show the background colour.
  EXPECT_TRUE(WaitFor(
      [&] {
        return x_->Pixel(host, 2, 2) == kDefaultGrey && x_->Pixel(host, 397, 297) == kDefaultGrey;
      },
      kOpeningOver, milliseconds(200)));

  x_->DestroyWindow(host);
  ASSERT_TRUE(p->WaitExit(kHostGoneLimit));
  EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
}

// XScreenSaver's conventions: "-window-id <id>" (hexadecimal) or "-root" with the window in
// XSCREENSAVER_WINDOW; the saver draws into that window and ends with it.
TEST_F(SaverE2E, XScreenSaverHostWindowIsFilled) {
  for (const bool viaEnvironment : {false, true}) {
    SCOPED_TRACE(viaEnvironment ? "-root" : "-window-id");
    const XWindow host = x_->CreateHostWindow(50, 40, 300, 200, 0xFF0000);
    ProcessOptions o =
        Options(viaEnvironment ? std::vector<std::string>{"-root"}
                               : std::vector<std::string>{"-window-id", HexId(host)});
    if (viaEnvironment) o.env["XSCREENSAVER_WINDOW"] = HexId(host);
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(WaitFor(
        [&] {
          const std::vector<WindowInfo> children = x_->ViewableChildren(host);
          return children.size() == 1 && children[0].width == 300 && children[0].height == 200 &&
                 x_->Grab(host).Count(0xFF0000) == 0;
        },
        kStart))
        << p->Stderr();
    x_->DestroyWindow(host);
    ASSERT_TRUE(p->WaitExit(kHostGoneLimit));
    EXPECT_EQ(p->ExitCode(), 0);
  }
}

// ---- The windows' framebuffer ------------------------------------------------------------------

// Every window that draws gets the device's 16-bit depth buffer with no stencil: the framework
// gives Qt the device's visual and the context is made on that visual's configuration (Qt alone
// matches visuals by colour and takes the deepest depth buffer on offer).
TEST_F(SaverE2E, EveryWindowThatDrawsHasTheDevicesDepthBuffer) {
  InEveryModeThatDraws([](ChildProcess& p) {
    EXPECT_TRUE(WaitForStderr(p, qrx::gl::FramebufferBitsTrace(16, 0))) << p.Stderr();
  });
}

// ---- The first frame ----------------------------------------------------------------------------

// The first frame is traced once it has gone to the screen: a window is drawn into only once it is
// there, so no frame is made whose swap is skipped. In every mode the window's first swap comes
// before the trace that the start-up benchmark and the tests wait for.
TEST_F(SaverE2E, FirstFrameIsTracedAfterItsSwap) {
  InEveryModeThatDraws([](ChildProcess& p) {
    ASSERT_TRUE(WaitForFirstFrame(p)) << p.Stderr();
    const std::string err = p.Stderr();
    const size_t swapped = err.find(qrx::gl::kFirstSwapTrace);
    ASSERT_NE(swapped, std::string::npos) << err;
    EXPECT_LT(swapped, err.find(kFirstFrameTrace)) << err;
  });
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(SaverE2E, NoDisplaySaysSoAndFails) {
  ProcessOptions o = Options({"/s"});
  o.env.erase("DISPLAY");
  o.env.erase("QT_QPA_PLATFORM");
  o.unset.push_back("DISPLAY");
  o.unset.push_back("QT_QPA_PLATFORM");
  const RunResult r = RunProgram(o, kStart);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

class SaverSnapshot : public ProgramTest {
 protected:
  SaverSnapshot() : ProgramTest({}, ServerKind::kNone) {}
};

// With no display at all, the saver's frames go to PNG files in the background colour.
TEST_F(SaverSnapshot, WritesFramesWithoutADisplay) {
  StoreOptions("BackgroundColor=3368601\n");
  const std::string dir = sandbox_.Home() + "/frames";
  const RunResult r = RunProgram(ConsoleOptions({"--snapshot", dir}), kRun);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(dir), std::string::npos) << "says where the frames are: " << r.out;

  const QStringList frames = QDir(QString::fromStdString(dir)).entryList({"*.png"});
  ASSERT_FALSE(frames.isEmpty());
  const QImage first(QString::fromStdString(dir) + "/" + frames.first());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.pixel(0, 0) & 0xFFFFFF, 0x996633u);
}

}  // namespace
}  // namespace e2e
