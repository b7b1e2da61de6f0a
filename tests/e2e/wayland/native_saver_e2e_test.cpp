// The saver on Wayland natively, under headless sway with two outputs of different sizes, each
// with a wallpaper of its own: each output read with its own grim call, keys from wtype, the
// pointer from the harness's virtual pointer, and the idle daemon people start it with.
#include <signal.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "tests/support/host_processes.h"
#include "tests/support/host_user.h"
#include "tests/support/pictures.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

constexpr int kOutputs = 2;
const SwayOutput kLayout[kOutputs] = {{1920, 1080, 0x204080}, {1280, 1024, 0x806020}};

std::string Describe(const Image& shot) {
  if (shot.pixels.empty()) return "no picture";
  char text[96];
  std::snprintf(text, sizeof text, "%dx%d, middle %06X, corner %06X", shot.width, shot.height,
                shot.At(shot.width / 2, shot.height / 2), shot.At(0, 0));
  return text;
}

class NativeWayland : public ProgramTest {
 protected:
  explicit NativeWayland(bool xwayland = false)
      : ProgramTest(std::vector<SwayOutput>(kLayout, kLayout + kOutputs), xwayland) {}

  // Each output's wallpaper a pattern of its own size (a lost row or column shows) instead of a
  // plain colour: sway is told so, and swaybg draws it.
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < kOutputs; ++i) {
      patterns_[i] = Pattern(kLayout[i].width, kLayout[i].height);
      const std::string path = sandbox_.Home() + "/wallpaper-" + std::to_string(i) + ".png";
      QImage out(patterns_[i].width, patterns_[i].height, QImage::Format_RGB32);
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
          out.setPixel(x, y, 0xFF000000u | patterns_[i].At(x, y));
      ASSERT_TRUE(out.save(QString::fromStdString(path)));
      std::string why;
      ASSERT_TRUE(Sway().Message({"output", SwayServer::OutputName(i), "bg", path, "stretch"}, &why))
          << why;
    }
    for (int i = 0; i < kOutputs; ++i) {
      std::string mismatch;
      ASSERT_TRUE(WaitFor([&] { return ShowsPatternPart(Sway().Grab(i), patterns_[i], 0, 0,
                                                        &mismatch); },
                          kStart, milliseconds(50)))
          << "output " << i << " does not show its wallpaper: " << mismatch;
    }
  }

  // The saver with EndWithEffect off, its first frame presented.
  std::unique_ptr<ChildProcess> StartSaverShown(ProcessOptions o) {
    auto p = StartWith(o);
    if (p == nullptr) return p;
    EXPECT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    return p;
  }

  // Output i, read until the check passes (the compositor shows what was committed a frame
  // later); the last picture kept for a person as name.
  bool OutputShows(int i, const std::function<bool(const Image&)>& check, const std::string& name,
                   std::string* why) {
    Image shot;
    const bool ok = WaitFor(
        [&] {
          shot = Sway().Grab(i);
          return check(shot);
        },
        kWindow, milliseconds(50));
    KeepPicture(shot, name);
    if (!ok) *why = "output " + std::to_string(i) + ": " + Describe(shot);
    return ok;
  }

  Image patterns_[kOutputs];
};

// ---- What each output shows ------------------------------------------------------------------

// The saver's output (the first) opens from its own picture, the other is covered in the
// background colour: the picture was copied before anything of ours was shown.
TEST_F(NativeWayland, FirstFrameIsEachOutputsPictureOrItsCover) {
  StoreOptions("EndWithEffect=0\n");
  program_ = StartSaverShown(AtTheOpeningsStart(Options({"/s"})));
  ASSERT_NE(program_, nullptr);
  EXPECT_NE(program_->Stderr().find("Native Wayland saver on output HEADLESS-1"),
            std::string::npos)
      << program_->Stderr();
  std::string why;
  EXPECT_TRUE(OutputShows(
      0, [&](const Image& s) { return ShowsPatternPart(s, patterns_[0], 0, 0); },
      "wayland-native-first-frame-1", &why))
      << why;
  EXPECT_TRUE(OutputShows(
      1, [&](const Image& s) { return s.Share(kDefaultGrey) == 1.0; },
      "wayland-native-first-frame-2", &why))
      << why;
  Stop(*program_);
}

// Once the opening is over, the logo rests on the background colour: nothing of the wallpaper is
// left, and the logo covers a part of the output.
TEST_F(NativeWayland, LogoIsAtRestAfterTheOpening) {
  StoreOptions("EndWithEffect=0\n");
  program_ = StartSaverShown(Options({"/s"}));
  ASSERT_NE(program_, nullptr);
  std::this_thread::sleep_for(kIntroOver);
  std::string why;
  EXPECT_TRUE(OutputShows(
      0,
      [&](const Image& s) {
        const double grey = s.Share(kDefaultGrey);
        return grey > 0.3 && grey < 0.99 && s.Share(kFrame) == 0.0 &&
               s.Share(kQuadrants[0][0]) == 0.0 && s.Share(kQuadrants[1][1]) == 0.0;
      },
      "wayland-native-at-rest-1", &why))
      << why;
  EXPECT_TRUE(OutputShows(
      1, [&](const Image& s) { return s.Share(kDefaultGrey) == 1.0; },
      "wayland-native-at-rest-2", &why))
      << why;
  Stop(*program_);
}

// A full-screen window on the covered output stays under the cover.
TEST_F(NativeWayland, CoversAFullScreenWindow) {
  std::string why;
  ASSERT_TRUE(Sway().Message({"focus", "output", SwayServer::OutputName(1)}, &why)) << why;
  auto window = ChildProcess::Start(Sway().Client("weston-simple-egl", {"-f", "-o"}), &why);
  ASSERT_NE(window, nullptr) << why;
  // The window shows: the wallpaper has gone from that output.
  ASSERT_TRUE(OutputShows(
      1, [&](const Image& s) { return !ShowsPatternPart(s, patterns_[1], 0, 0); },
      "wayland-native-full-screen-window", &why))
      << why;
  StoreOptions("EndWithEffect=0\n");
  program_ = StartSaverShown(AtTheOpeningsStart(Options({"/s"})));
  ASSERT_NE(program_, nullptr);
  EXPECT_TRUE(OutputShows(
      1, [&](const Image& s) { return s.Share(kDefaultGrey) == 1.0; },
      "wayland-native-over-full-screen-window", &why))
      << why << "; the program's stderr:\n"
      << program_->Stderr();
  Stop(*program_);
  Stop(*window);
}

// An output that comes while the saver runs is covered too.
TEST_F(NativeWayland, AnOutputAddedWhileRunningGetsACover) {
  StoreOptions("EndWithEffect=0\n");
  program_ = StartSaverShown(AtTheOpeningsStart(Options({"/s"})));
  ASSERT_NE(program_, nullptr);
  std::string why;
  ASSERT_TRUE(Sway().Message({"create_output"}, &why)) << why;
  EXPECT_TRUE(WaitForStderr(*program_, "Output HEADLESS-3 added")) << program_->Stderr();
  EXPECT_TRUE(OutputShows(
      2, [&](const Image& s) { return s.width > 0 && s.Share(kDefaultGrey) == 1.0; },
      "wayland-native-added-output", &why))
      << why;
  Stop(*program_);
}

// ---- How it ends -----------------------------------------------------------------------------

// A key, a click and a pointer move each end it at once with the effect off, on either output,
// and nothing is left behind; the pointer staying put ends nothing.
TEST_F(NativeWayland, InputEndsIt) {
  struct Case {
    const char* name;
    int output;  // where the pointer rests as the saver starts
    std::function<bool(const SwayServer&, std::string*)> input;
  };
  const Case cases[] = {
      {"a key", 0, [](const SwayServer& s, std::string* why) { return s.Key("space", why); }},
      {"a click", 0, [](const SwayServer& s, std::string* why) { return s.Click("left", why); }},
      {"a click on the cover", 1,
       [](const SwayServer& s, std::string* why) { return s.Click("right", why); }},
      {"a one-pixel move", 0,
       [](const SwayServer& s, std::string* why) { return s.MoveBy(1, 0, why); }},
      {"a one-pixel move on the cover", 1,
       [](const SwayServer& s, std::string* why) { return s.MoveBy(0, 1, why); }},
  };
  StoreOptions("EndWithEffect=0\n");
  const std::vector<std::filesystem::path> places = {"/tmp", "/dev/shm", sandbox_.RuntimeDir()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const int x = c.output == 0 ? 960 : 1920 + 640;
    ASSERT_TRUE(Sway().MoveTo(x, 500, &why)) << why;
    const std::set<std::string> before = TemporaryFilesOf(Sway().User().Uid(), places);
    auto p = StartSaverShown(AtTheOpeningsStart(Options({"/s"})));
    ASSERT_NE(p, nullptr);
    // Both outputs are ours before the input comes.
    ASSERT_TRUE(OutputShows(
        1, [&](const Image& s) { return s.Share(kDefaultGrey) == 1.0; }, "", &why))
        << why;
    EXPECT_FALSE(p->WaitExit(kQuiet)) << "it ended by itself: " << p->Stderr();
    ASSERT_TRUE(c.input(Sway(), &why)) << why;
    EXPECT_TRUE(EndsWith(*p, "exit 0", kEndLimit));
    EXPECT_EQ(LeftBehind(Sway().User().Uid(), places, before), std::vector<std::string>{});
    if (p->Running()) Stop(*p);
  }
}

// The compositor going ends it at once, and it leaves nothing behind. (Qt's own Wayland
// connection, which the boxes need, sees the break too and ends the process with status 1 if it
// reads it first, so the status is not the point here.)
TEST_F(NativeWayland, TheCompositorGoingEndsItAtOnce) {
  const std::vector<std::filesystem::path> places = {"/tmp", "/dev/shm", sandbox_.RuntimeDir()};
  const std::set<std::string> before = TemporaryFilesOf(Sway().User().Uid(), places);
  auto p = StartSaverShown(Options({"/s"}));
  ASSERT_NE(p, nullptr);
  Sway().Stop();
  EXPECT_TRUE(p->WaitExit(kEndLimit)) << p->Stderr();
  EXPECT_EQ(SanitizerReport(p->Stderr()), "");
  EXPECT_EQ(LeftBehind(Sway().User().Uid(), places, before), std::vector<std::string>{});
}

// SIGTERM, SIGINT and SIGHUP end it by the signal, as on X.
TEST_F(NativeWayland, ASignalEndsItByTheSignal) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    auto p = StartSaverShown(Options({"/s"}));
    ASSERT_NE(p, nullptr);
    p->Signal(number);
    EXPECT_TRUE(EndsWith(*p, "signal " + std::to_string(number), kEndLimit));
  }
}

// The idle daemon people start it with: swayidle runs it once the seat is idle, and input ends
// it by itself (the daemon does nothing at resume).
TEST_F(NativeWayland, SwayidleStartsItAndInputEndsIt) {
  if (FindOnPath("swayidle").empty()) GTEST_SKIP() << "needs swayidle";
  StoreOptions("EndWithEffect=0\n");
  ProcessOptions o = Sway().Client("swayidle", {"-w", "timeout", "1", HostProgram() + " /s"});
  o.env["QT_LOGGING_RULES"] = "qrxlogo.*=true";
  auto idle = StartWith(o);
  ASSERT_NE(idle, nullptr);
  ASSERT_TRUE(WaitForFirstFrame(*idle)) << idle->Stderr();
  std::string why;
  EXPECT_TRUE(OutputShows(
      1, [&](const Image& s) { return s.Share(kDefaultGrey) == 1.0; },
      "wayland-native-swayidle", &why))
      << why;
  ASSERT_TRUE(Sway().Key("Return", &why)) << why;
  // The saver ends by itself: no process of the session's is the program any more.
  const auto savers = [&] {
    std::vector<pid_t> found;
    for (pid_t pid : ProcessesWithEnvironment("XDG_RUNTIME_DIR", sandbox_.RuntimeDir()))
      if (ProcessName(pid) == "qrxlogo") found.push_back(pid);
    return found;
  };
  EXPECT_TRUE(WaitFor([&] { return savers().empty(); }, kEndLimit)) << idle->Stderr();
  Stop(*idle);
}

// Started while a locker holds the keyboard (swayidle's timeouts can come in any order), it ends
// at once, as a window that loses the activation does on X, and the locker stays shown: under
// sway 1.7 its surfaces would otherwise draw unseen, since the compositor asks them for frames.
TEST_F(NativeWayland, StartedUnderALockerItEndsAtOnce) {
  if (FindOnPath("swaylock").empty()) GTEST_SKIP() << "needs swaylock";
  std::string why;
  // A keyboard on the seat for the test's length: wtype waits before its one key.
  auto keyboard = ChildProcess::Start(Sway().Client("wtype", {"-s", "600000", "-k", "F13"}), &why);
  ASSERT_NE(keyboard, nullptr) << why;
  auto locker = ChildProcess::Start(Sway().Client("swaylock", {"-c", "000000"}), &why);
  ASSERT_NE(locker, nullptr) << why;
  ASSERT_TRUE(OutputShows(
      0, [&](const Image& s) { return s.Share(0x000000) == 1.0; }, "wayland-native-locked", &why))
      << why;
  program_ = StartSaverShown(Options({"/s"}));
  ASSERT_NE(program_, nullptr);
  EXPECT_TRUE(EndsWith(*program_, "exit 0", kEndLimit));
  EXPECT_NE(program_->Stderr().find("another client holds the keyboard"), std::string::npos)
      << program_->Stderr();
  EXPECT_TRUE(OutputShows(
      0, [&](const Image& s) { return s.Share(0x000000) == 1.0; }, "wayland-native-still-locked",
      &why))
      << why;
  locker->Kill();
  keyboard->Kill();
}

// ---- Through XWayland -----------------------------------------------------------------------

// One input, given with the pointer and the focus on an output, each in a session whose XWayland
// starts with the saver: a fresh XWayland has its pointer in the middle of the layout, not where
// sway's is.
struct XWaylandCase {
  const char* name;
  int output;
  std::function<bool(const SwayServer&, std::string*)> input;
};

// The same session with XWayland, and the saver sent there as /s with QT_QPA_PLATFORM=xcb goes.
class ThroughXWayland : public NativeWayland, public ::testing::WithParamInterface<XWaylandCase> {
 protected:
  ThroughXWayland() : NativeWayland(true) {}
};

// Every output is covered there too, by a cover that takes no focus, and the saver runs on with
// the pointer at rest (XWayland moving its pointer to where sway's is as the saver's window maps
// is no move of the user's) until the input ends it. XWayland shows no other program's pixels:
// the opening starts from the background.
TEST_P(ThroughXWayland, EveryOutputCoveredAndOnlyInputEndsIt) {
  const XWaylandCase& c = GetParam();
  std::string why;
  ASSERT_TRUE(Sway().Message({"focus", "output", SwayServer::OutputName(c.output)}, &why)) << why;
  ASSERT_TRUE(Sway().MoveTo(c.output == 0 ? 700 : 1920 + 900, 300, &why)) << why;
  StoreOptions("EndWithEffect=0\n");
  ProcessOptions o = AtTheOpeningsStart(Options({"/s"}));
  o.env["DISPLAY"] = Sway().XDisplay();
  o.env["QT_QPA_PLATFORM"] = "xcb";
  o.unset.erase(std::remove(o.unset.begin(), o.unset.end(), "DISPLAY"), o.unset.end());
  o.unset.erase(std::remove(o.unset.begin(), o.unset.end(), "QT_QPA_PLATFORM"), o.unset.end());
  program_ = StartSaverShown(o);
  ASSERT_NE(program_, nullptr);
  const std::string name = std::string("wayland-xwayland-") + c.name;
  for (int i = 0; i < kOutputs; ++i)
    EXPECT_TRUE(OutputShows(
        i, [&](const Image& s) { return s.Share(kDefaultGrey) == 1.0; },
        name + "-output-" + std::to_string(i + 1), &why))
        << why;
  EXPECT_FALSE(program_->WaitExit(kQuiet)) << "it ended by itself: " << program_->Stderr();
  ASSERT_TRUE(c.input(Sway(), &why)) << why;
  EXPECT_TRUE(EndsWith(*program_, "exit 0", kEndLimit)) << program_->Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    EachInputOnEachOutput, ThroughXWayland,
    ::testing::Values(
        XWaylandCase{"KeyOnTheFirst", 0,
                     [](const SwayServer& s, std::string* why) { return s.Key("space", why); }},
        XWaylandCase{"ClickOnTheFirst", 0,
                     [](const SwayServer& s, std::string* why) { return s.Click("left", why); }},
        XWaylandCase{"OnePixelMoveOnTheFirst", 0,
                     [](const SwayServer& s, std::string* why) { return s.MoveBy(1, 0, why); }}),
    [](const ::testing::TestParamInfo<XWaylandCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
