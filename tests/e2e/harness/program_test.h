// The fixture of every end-to-end suite: a suite derives from ProgramTest and adds only its
// cases. Each test gets the suite's display (an Xvfb the suite's tests share, one of its own, or a
// Wayland session), an X connection x_ and a sandbox home of its own, the program started in each
// mode, waits for its first frame and its windows, and an end checked for its status; a program
// the test keeps in program_ must have ended by the end of the test. Depends on the harness,
// GoogleTest and the program's build.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/process.h"
#include "tests/e2e/harness/program.h"
#include "tests/support/sandbox.h"
#include "tests/e2e/harness/sway.h"
#include "tests/support/timeouts.h"
#include "tests/support/wait.h"
#include "tests/support/weston.h"
#include "tests/support/xclient.h"
#include "tests/support/xvfb.h"

namespace e2e {

enum class ServerKind {
  kSuiteXvfb,  // one Xvfb for all the suite's tests
  kTestXvfb,   // an Xvfb of each test's own, for tests that change the server (a window manager)
  kWeston,     // a Wayland session of each test's own: weston with XWayland
  kWestonOnX,  // the same with a seat: weston on an Xvfb of the test's own, which x_ drives
  kSway,       // a Wayland session of each test's own: headless sway, no XWayland, as another user
  kNone,       // no display at all: the program on a console
};

class ProgramTest : public ::testing::Test {
 protected:
  explicit ProgramTest(Screen screen = {}, ServerKind kind = ServerKind::kSuiteXvfb);
  // A sway session with these outputs, side by side (kSway), with XWayland or without; there is
  // no X connection of the test's.
  explicit ProgramTest(std::vector<SwayOutput> outputs, bool xwayland = false);
  // Skips the test, saying why, when its server cannot be had; the pointer starts in the middle.
  void SetUp() override;
  // Fails a test that left program_ running, then ends it and the test's own server.
  void TearDown() override;
  static void TearDownTestSuite();

  // ":N", given to the program as DISPLAY (XWayland's in a Wayland session).
  const std::string& Display() const { return *m_display; }
  XvfbServer& Server() const;
  WestonServer& Weston() const { return *m_weston; }
  SwayServer& Sway() const { return *m_sway; }
  // The program as sway's user runs it: a copy with its model in the sandbox, since the build
  // tree may lie where no other user can enter (a clone under /root).
  const std::string& HostProgram() const { return m_hostProgram; }
  const Screen& ScreenShape() const { return m_screen; }

  // The program with args in the sandbox on the display, its first-frame trace on; in a Wayland
  // session, with what such a session gives a program (WAYLAND_DISPLAY, no QT_QPA_PLATFORM); in
  // sway's, as sway's user with all the program's traces on.
  ProcessOptions Options(std::vector<std::string> args,
                         const std::string& program = ProgramPath()) const;
  // The program with args in the sandbox with no display, as on a console.
  ProcessOptions ConsoleOptions(std::vector<std::string> args) const {
    return sandbox_.Console(ProgramPath(), std::move(args));
  }
  // Started; null, with a failure, when it cannot start.
  std::unique_ptr<ChildProcess> StartWith(const ProcessOptions& options);
  std::unique_ptr<ChildProcess> Start(std::vector<std::string> args) {
    return StartWith(Options(std::move(args)));
  }
  // The modes, as their hosts start them; none waits for anything.
  std::unique_ptr<ChildProcess> StartSaver() { return Start({"/s"}); }
  std::unique_ptr<ChildProcess> StartPreview(XWindow host) {  // "/p <decimal id>"
    return Start({"/p", std::to_string(host)});
  }
  // "-window-id 0x…" and XScreenSaver's flags.
  std::unique_ptr<ChildProcess> StartInWindow(XWindow host, std::vector<std::string> flags = {});
  // "/c", or "/c:<id>" with an owner window.
  std::unique_ptr<ChildProcess> StartDialog(XWindow owner = 0);
  // The saver ("/s" and the flags) once its window covers the screen and has the focus (keys
  // reach it then); null, with the failure added, otherwise.
  std::unique_ptr<ChildProcess> StartSaverWithFocus(WindowInfo* window,
                                                    std::vector<std::string> flags = {});

  // A viewable window of the process that `which` accepts, once there (into *found).
  bool WaitForWindow(const ChildProcess& p, const std::function<bool(const WindowInfo&)>& which,
                     WindowInfo* found = nullptr, milliseconds timeout = kStart);
  // A window of the process covering the whole screen.
  bool WaitForFullScreen(const ChildProcess& p, WindowInfo* found = nullptr);
  bool HasViewableWindow(const ChildProcess& p);
  bool IsViewable(XWindow window);
  // The window destroyed or unmapped.
  bool WaitGone(XWindow window, milliseconds timeout = kWindow);
  // The strips `strip` pixels wide at the left and right of the root's area (x, y, width,
  // height), where the logo never reaches, show only rgb: waited for until the opening is over.
  bool WaitForBackgroundBesideTheLogo(std::uint32_t rgb, int x, int y, int width, int height,
                                      int strip);

  // Ends by itself within the time with this wait status ("exit 0", "signal 15") and nothing for
  // the sanitizers; the failure says what it did instead and shows its stderr.
  static ::testing::AssertionResult EndsWith(ChildProcess& p, const std::string& status,
                                             milliseconds within);
  // SIGTERM, and its end waited for (unchecked): a test's way out of a program it is done with.
  static void Stop(ChildProcess& p);

  // Writes the program's settings file with these [Options] lines.
  void StoreOptions(const std::string& lines) { ASSERT_TRUE(sandbox_.StoreOptions(lines)); }

  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
  // The program a test drives through its own helpers; it must have ended by the test's end.
  std::unique_ptr<ChildProcess> program_;

 private:
  const Screen m_screen;
  const ServerKind m_kind;
  PrivateDisplay m_own;                    // kTestXvfb, kWestonOnX (weston's host)
  std::unique_ptr<WestonServer> m_weston;  // kWeston, kWestonOnX
  const std::vector<SwayOutput> m_swayOutputs;
  const bool m_swayXWayland = false;
  std::unique_ptr<SwayServer> m_sway;  // kSway
  std::string m_hostProgram;           // kSway
  const std::string* m_display = nullptr;
};

}  // namespace e2e
