/*
 * Brings up the display server a test asks for, connects to it over X, starts the program against
 * it and takes it down again. SetUp picks the server by m_kind and leaves m_display pointing at
 * the name that Options hands to the program, so nothing may be started before it has run. With
 * kSway and kNone it returns early: m_display and x_ stay null, and the helpers that look at
 * windows through x_ cannot be used. The Xvfb in g_suiteDisplay lives from test to test until
 * TearDownTestSuite, while the other servers belong to the fixture and end in TearDown.
 */
#include "program_test.h"

namespace e2e {

namespace {

// The server the suite's tests share, and why it could not start.
PrivateDisplay g_suiteDisplay;
std::string g_suiteWhy;

}  // namespace

ProgramTest::ProgramTest(Screen screen, ServerKind kind)
    : m_screen(std::move(screen)), m_kind(kind) {}

// Members are initialised in the order of their declaration, and m_screen stands before
// m_swayOutputs, so outputs[0] is read before the vector is moved from. With outputs of 1920x1080
// and 1280x720, m_screen is 1920x1080: the first output, not the layout.
ProgramTest::ProgramTest(std::vector<SwayOutput> outputs, bool xwayland)
    : m_screen(outputs.empty() ? Screen{} : Screen{outputs[0].width, outputs[0].height}),
      m_kind(ServerKind::kSway),
      m_swayOutputs(std::move(outputs)),
      m_swayXWayland(xwayland) {}

void ProgramTest::SetUp() {
  std::string why;
  switch (m_kind) {
    case ServerKind::kSuiteXvfb:
      // A test with the same screen as the one before it reuses the running server; another shape,
      // or a server that is not running, calls Start again.
      if (!g_suiteDisplay.Running() || !(g_suiteDisplay.Shape() == m_screen))
        g_suiteDisplay.Start(m_screen, &g_suiteWhy, false);
      // The skip returns from SetUp and the test's body does not run, but GoogleTest still calls
      // TearDown.
      if (!g_suiteDisplay.Running()) GTEST_SKIP() << "needs Xvfb: " << g_suiteWhy;
      // A pointer into the server object, not a copy of the name: it holds only as long as that
      // server does.
      m_display = &g_suiteDisplay.Name();
      break;
    case ServerKind::kTestXvfb:
      if (!m_own.Start(m_screen, &why, false)) GTEST_SKIP() << "needs Xvfb: " << why;
      m_display = &m_own.Name();
      break;
    case ServerKind::kWeston:
      m_weston = WestonServer::Start(m_screen.width, m_screen.height, sandbox_.RuntimeDir(), &why);
      if (!m_weston) GTEST_SKIP() << "needs weston with XWayland: " << why;
      m_display = &m_weston->DisplayName();
      break;
    case ServerKind::kWestonOnX:
      if (!m_own.Start(m_screen, &why, false)) GTEST_SKIP() << "needs Xvfb: " << why;
      // The Xvfb has to be up first, since weston opens its window on the display named by the
      // last argument.
      m_weston = WestonServer::Start(m_screen.width, m_screen.height, sandbox_.RuntimeDir(), &why,
                                     m_own.Name());
      if (!m_weston) GTEST_SKIP() << "needs weston with XWayland: " << why;
      m_display = &m_weston->DisplayName();
      // Input and pixels are weston's host's: its window lies at the host's corner.
      x_ = XClient::Open(m_own.Name(), &why);
      ASSERT_NE(x_, nullptr) << why;
      x_->MoveTo(m_screen.width / 2, m_screen.height / 2);
      // Returning here keeps x_ on the host Xvfb; the code after the switch would connect it to
      // weston's XWayland instead.
      return;
    case ServerKind::kSway:
      // Copied before Start, because Start hands the sandbox over to the host user.
      m_hostProgram = sandbox_.CopyOfProgram(ProgramPath(), true);
      ASSERT_FALSE(m_hostProgram.empty()) << "cannot copy the program into " << sandbox_.Home();
      m_sway = SwayServer::Start(m_swayOutputs, sandbox_, &why, m_swayXWayland);
      if (!m_sway) GTEST_SKIP() << "needs headless sway: " << why;
      return;
    case ServerKind::kNone:
      return;
  }
  x_ = XClient::Open(Display(), &why);
  ASSERT_NE(x_, nullptr) << why;
  x_->MoveTo(m_screen.width / 2, m_screen.height / 2);
}

// Runs after a skipped or failed SetUp too, so each pointer may be null. The order matters: the
// program ends before its display does, x_ closes before its server stops, and weston goes before
// the Xvfb it may be drawing on. ADD_FAILURE does not return, so the cleanup goes on after it.
void ProgramTest::TearDown() {
  if (program_ && program_->Running()) {
    ADD_FAILURE() << "the program was still running; stderr:\n" << program_->Stderr();
    program_->Kill();
  }
  program_.reset();
  x_.reset();
  m_weston.reset();
  m_own.Stop();
  m_sway.reset();
}

void ProgramTest::TearDownTestSuite() { g_suiteDisplay.Stop(); }

XvfbServer& ProgramTest::Server() const {
  return m_kind == ServerKind::kTestXvfb ? m_own.Server() : g_suiteDisplay.Server();
}

ProcessOptions ProgramTest::Options(std::vector<std::string> args,
                                    const std::string& program) const {
  if (m_sway) {
    // Only the program under test is swapped for its copy in the sandbox; another program is
    // passed on as given.
    ProcessOptions o =
        m_sway->Client(program == ProgramPath() ? m_hostProgram : program, std::move(args));
    o.env["QT_LOGGING_RULES"] = "qrxlogo.*=true";
    return o;
  }
  ProcessOptions o = ProgramOptions(sandbox_, Display(), std::move(args), program);
  if (m_weston) {
    // Both steps are needed: erase drops the value set for the program, and unset keeps out one
    // inherited from the tests' own environment.
    o.env.erase("QT_QPA_PLATFORM");
    o.unset.push_back("QT_QPA_PLATFORM");
    o.env["WAYLAND_DISPLAY"] = m_weston->WaylandDisplay();
    o.env["XDG_SESSION_TYPE"] = "wayland";
  }
  return o;
}

std::unique_ptr<ChildProcess> ProgramTest::StartWith(const ProcessOptions& options) {
  std::string why;
  auto p = ChildProcess::Start(options, &why);
  // A non-fatal check, so the null pointer is returned and the caller has to test for it.
  EXPECT_NE(p, nullptr) << why;
  return p;
}

std::unique_ptr<ChildProcess> ProgramTest::StartInWindow(XWindow host,
                                                         std::vector<std::string> flags) {
  flags.insert(flags.begin(), {"-window-id", HexId(host)});
  return Start(std::move(flags));
}

std::unique_ptr<ChildProcess> ProgramTest::StartDialog(XWindow owner) {
  // The owner goes in as a decimal number: 4194305 gives "/c:4194305", and 0 gives a plain "/c".
  return Start({owner ? "/c:" + std::to_string(owner) : "/c"});
}

bool ProgramTest::WaitForWindow(const ChildProcess& p,
                                const std::function<bool(const WindowInfo&)>& which,
                                WindowInfo* found, milliseconds timeout) {
  // The window list is read afresh at each try, as windows come and go while the program starts.
  // *found is written only on success.
  return WaitFor(
      [&] {
        for (const WindowInfo& w : x_->WindowsOfPid(p.Pid()))
          if (w.viewable && which(w)) {
            if (found) *found = w;
            return true;
          }
        return false;
      },
      timeout);
}

bool ProgramTest::WaitForFullScreen(const ChildProcess& p, WindowInfo* found) {
  return WaitForWindow(
      p,
      [&](const WindowInfo& w) {
        // The match is exact: a window one pixel short of the screen, or shifted by one, is not
        // taken.
        return w.x == 0 && w.y == 0 && w.width == m_screen.width && w.height == m_screen.height;
      },
      found);
}

std::unique_ptr<ChildProcess> ProgramTest::StartSaverWithFocus(WindowInfo* window,
                                                              std::vector<std::string> flags) {
  flags.insert(flags.begin(), "/s");
  auto p = Start(flags);
  // The first wait fills *window and the second reads its id, so window must not be null. When the
  // program did not start, both checks are passed over and null is returned, the failure having
  // been added by StartWith.
  if (p && !WaitForFullScreen(*p, window)) {
    ADD_FAILURE() << "no saver window; stderr:\n" << p->Stderr();
    return nullptr;
  }
  if (p && !WaitFor([&] { return x_->FocusedWindow() == window->id; }, kWindow)) {
    ADD_FAILURE() << "the saver did not get the focus";
    return nullptr;
  }
  return p;
}

bool ProgramTest::WaitForBackgroundBesideTheLogo(std::uint32_t rgb, int x, int y, int width,
                                                 int height, int strip) {
  // Each pixel of both strips must match. On an area 1920 wide and 1080 high at x 0, a strip of
  // 100 makes 108000 pixels, and the right one starts at 1820.
  const size_t all = size_t(strip) * size_t(height);
  return WaitFor(
      [&] {
        return x_->Grab(0, x, y, strip, height).Count(rgb) == all &&
               x_->Grab(0, x + width - strip, y, strip, height).Count(rgb) == all;
      },
      kOpeningOver, milliseconds(200));
}

bool ProgramTest::HasViewableWindow(const ChildProcess& p) {
  for (const WindowInfo& w : x_->WindowsOfPid(p.Pid()))
    if (w.viewable) return true;
  return false;
}

bool ProgramTest::IsViewable(XWindow window) {
  WindowInfo info;
  return x_->Info(window, &info) && info.viewable;
}

bool ProgramTest::WaitGone(XWindow window, milliseconds timeout) {
  // A window destroyed between the two calls makes Info fail, and that counts as gone as well.
  return WaitFor([&] { return !x_->Exists(window) || !IsViewable(window); }, timeout);
}

::testing::AssertionResult ProgramTest::EndsWith(ChildProcess& p, const std::string& status,
                                                 milliseconds within) {
  // A program still running after the time is only reported, not ended: that is left to the
  // caller.
  if (!p.WaitExit(within))
    return ::testing::AssertionFailure()
           << "still running after " << within.count() << " ms; stderr:\n"
           << p.Stderr();
  if (p.Status() != status)
    return ::testing::AssertionFailure() << p.Status() << ", not " << status << "; stderr:\n"
                                         << p.Stderr();
  // Checked even when the status is the expected one, since a sanitizer such as UBSan can print
  // its report and let the program go on to a normal exit.
  if (const std::string report = SanitizerReport(p.Stderr()); !report.empty())
    return ::testing::AssertionFailure() << "a sanitizer's report: " << report;
  return ::testing::AssertionSuccess();
}

void ProgramTest::Stop(ChildProcess& p) {
  p.Terminate();
  p.WaitExit(kExit);
}

}  // namespace e2e
