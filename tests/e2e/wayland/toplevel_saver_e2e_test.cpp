// The saver on Wayland natively where the compositor offers no layer shell: a full-screen
// xdg-toplevel under weston, drawn on an Xvfb of the test's own, whose window x_ reads and whose
// keyboard and pointer x_ drives.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/e2e/harness/program_test.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

constexpr int kWidth = 1280, kHeight = 1024;

std::string Describe(const Image& shot) {
  if (shot.pixels.empty()) return "no picture";
  char text[128];
  std::snprintf(text, sizeof text, "%dx%d, %.4f grey, middle %06X, corner %06X", shot.width,
                shot.height, shot.Share(kDefaultGrey), shot.At(shot.width / 2, shot.height / 2),
                shot.At(0, 0));
  return text;
}

class WestonToplevel : public ProgramTest {
 protected:
  WestonToplevel() : ProgramTest({kWidth, kHeight}, ServerKind::kWestonOnX) {}

  // The saver natively, with EndWithEffect off, its first frame presented.
  std::unique_ptr<ChildProcess> StartSaverShown(ProcessOptions o) {
    StoreOptions("EndWithEffect=0\n");
    auto p = StartWith(o);
    if (p == nullptr) return p;
    EXPECT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    EXPECT_NE(p->Stderr().find("Native Wayland saver on output screen0"), std::string::npos)
        << p->Stderr();
    return p;
  }

  // What weston shows, read until the check passes; the last picture kept for a person as name.
  bool Shows(const std::function<bool(const Image&)>& check, const std::string& name,
             std::string* why) {
    Image shot;
    const bool ok = WaitFor(
        [&] {
          shot = x_->Grab(0, 0, 0, kWidth, kHeight);
          return check(shot);
        },
        kWindow, milliseconds(50));
    KeepPicture(shot, name);
    if (!ok) *why = Describe(shot);
    return ok;
  }
};

// The saver covers the whole output, the shell's panel and background included, and opens from
// the background colour (weston lends no picture of the output); once the opening is over the
// logo rests on that colour.
TEST_F(WestonToplevel, CoversTheOutputWithTheLogo) {
  std::string why;
  // The shell's own picture first: its panel and wallpaper, none of it the saver's grey.
  ASSERT_TRUE(Shows([](const Image& s) { return s.Share(kDefaultGrey) < 0.5; }, "", &why))
      << why;
  program_ = StartSaverShown(AtTheOpeningsStart(Options({"/s"})));
  ASSERT_NE(program_, nullptr);
  EXPECT_TRUE(Shows([](const Image& s) { return s.Share(kDefaultGrey) == 1.0; },
                    "wayland-toplevel-first-frame", &why))
      << why;
  Stop(*program_);

  program_ = StartSaverShown(Options({"/s"}));
  ASSERT_NE(program_, nullptr);
  std::this_thread::sleep_for(kIntroOver);
  // The logo in full colour beside the grey: no pixel darker than the darkest the logo has
  // would show if the frame were blended with what lies under it.
  EXPECT_TRUE(Shows(
      [](const Image& s) {
        const double grey = s.Share(kDefaultGrey);
        return grey > 0.3 && grey < 0.99 && s.Count(0x000000) == 0;
      },
      "wayland-toplevel-at-rest", &why))
      << why;
  Stop(*program_);
}

// A key, a click and a pointer move of one pixel each end it at once, with the effect off; the
// pointer staying put ends nothing.
TEST_F(WestonToplevel, InputEndsIt) {
  struct Case {
    const char* name;
    std::function<void(XClient&)> input;
  };
  const Case cases[] = {
      {"a key", [](XClient& x) { x.TapKey("space"); }},
      {"a click", [](XClient& x) { x.Click(1); }},
      {"a one-pixel move", [](XClient& x) { x.MoveBy(1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x_->MoveTo(kWidth / 2, kHeight / 2);
    auto p = StartSaverShown(AtTheOpeningsStart(Options({"/s"})));
    ASSERT_NE(p, nullptr);
    std::string why;
    ASSERT_TRUE(Shows([](const Image& s) { return s.Share(kDefaultGrey) == 1.0; }, "", &why))
        << why;
    x_->MoveTo(kWidth / 2, kHeight / 2);
    EXPECT_FALSE(p->WaitExit(kQuiet)) << "it ended by itself: " << p->Stderr();
    c.input(*x_);
    EXPECT_TRUE(EndsWith(*p, "exit 0", kEndLimit));
    if (p->Running()) Stop(*p);
  }
}

// Without a session bus the desktop portal is not asked for, and no bus is started for the
// asking: libdbus (with dbus-x11) would launch a dbus-daemon that outlives the program.
TEST_F(WestonToplevel, WithoutASessionBusNoneIsStartedForThePortal) {
  if (FindOnPath("dbus-launch").empty())
    GTEST_SKIP() << "needs dbus-x11, which starts a bus for any D-Bus client that finds none";
  ProcessOptions o = AtTheOpeningsStart(Options({"/s"}));
  o.unset.push_back("DBUS_SESSION_BUS_ADDRESS");
  program_ = StartSaverShown(o);
  ASSERT_NE(program_, nullptr);
  Stop(*program_);
  // The compositor and its X server share the sandbox's HOME: only a bus daemon counts.
  std::vector<pid_t> buses;
  for (pid_t pid : ProcessesWithEnvironment("HOME", sandbox_.Home()))
    if (ProcessName(pid).rfind("dbus", 0) == 0) buses.push_back(pid);
  for (pid_t pid : buses) kill(pid, SIGKILL);
  EXPECT_TRUE(buses.empty()) << buses.size() << " bus processes outlived it";
  EXPECT_FALSE(std::filesystem::exists(sandbox_.Home() + "/.dbus"));
}

}  // namespace
}  // namespace e2e
