// Windows: the Windows lifecycle (WM_CREATE before the first show, a failed creation still
// destroyed, visible only while on the screen, posted WM_CLOSE), timers, real X input mapped to
// the handlers, activation, the system-command message and the class cursor.
#include "platform/framework/wnd.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/framework/cursor.h"
#include "tests/platform/framework/gui_fixture.h"

namespace {

using std::chrono::milliseconds;

// A window that writes down every message it handles.
class CLogWnd : public CWnd {
 public:
  // `createResult` is what OnCreate returns, so -1 makes CreateEx fail. With `autoDelete` the
  // window deletes itself in PostNcDestroy and must come from `new`. The log has to outlive the
  // window, since the destructor still writes to it.
  CLogWnd(std::vector<std::string>* log, int createResult = 0, bool autoDelete = false)
      : m_log(log), m_nCreateResult(createResult), m_bAutoDelete(autoDelete) {}
  ~CLogWnd() override { m_log->push_back("deleted"); }

  // Starts true, so a test expecting false passes only if OnCreate really ran and found the window
  // hidden.
  bool m_bVisibleAtCreate = true;
  unsigned long m_nIdAtCreate = 0;
  int m_nTicks = 0;
  POINT m_ptLast{-1, -1};
  std::vector<UINT> m_keys, m_sysKeys, m_commands;
  UINT m_nKeyFlags = 0;
  bool m_bBlankOnSetCursor = false;
  // Called after the count goes up, so the hook sees a total that includes the current tick.
  std::function<void()> m_onTick;

 protected:
  // The width check ties every window of this class to a rectangle 200 wide, such as 100 to 300 or
  // 400 to 600; a test using another width fails here.
  int OnCreate(LPCREATESTRUCT cs) override {
    m_log->push_back("create");
    m_bVisibleAtCreate = GetNativeWindow()->isVisible();
    m_nIdAtCreate = GetNativeId();
    EXPECT_EQ(cs->cx, 200);
    return m_nCreateResult;
  }
  void OnDestroy() override { m_log->push_back("destroy"); }
  // The deletion comes last because no member may be touched after it. The log entry survives, as
  // the log belongs to the test.
  void PostNcDestroy() override {
    m_log->push_back("ncdestroy");
    if (m_bAutoDelete) delete this;
  }
  void OnTimer(UINT_PTR id) override {
    if (id == 7) ++m_nTicks;
    if (m_onTick) m_onTick();
  }
  void OnKeyDown(UINT nChar, UINT, UINT nFlags) override {
    m_keys.push_back(nChar);
    m_nKeyFlags = nFlags;
  }
  void OnSysKeyDown(UINT nChar, UINT, UINT) override { m_sysKeys.push_back(nChar); }
  void OnLButtonDown(UINT, POINT pt) override { Button("lbutton", pt); }
  void OnMButtonDown(UINT, POINT pt) override { Button("mbutton", pt); }
  void OnRButtonDown(UINT, POINT pt) override { Button("rbutton", pt); }
  void OnMouseMove(UINT, POINT pt) override { m_ptLast = pt; }
  // Recorded before the base class acts, since its handling of SC_CLOSE ends with the window
  // destroyed.
  void OnSysCommand(UINT nID, LPARAM lParam) override {
    m_commands.push_back(nID);
    CWnd::OnSysCommand(nID, lParam);
  }
  // Both active states, by click or otherwise, are logged as "active"; only WA_INACTIVE is told
  // apart.
  void OnActivate(UINT nState, CWnd*, BOOL) override {
    m_log->push_back(nState == WA_INACTIVE ? "inactive" : "active");
  }
  void OnActivateApp(BOOL bActive, DWORD) override {
    m_log->push_back(bActive ? "app-active" : "app-inactive");
  }
  BOOL OnNcActivate(BOOL bActive) override {
    m_log->push_back(bActive ? "ncactive" : "ncinactive");
    return TRUE;
  }
  // FALSE leaves the cursor to the window class; TRUE says the handler has set it, here to none.
  BOOL OnSetCursor(CWnd*, UINT, UINT) override {
    if (!m_bBlankOnSetCursor) return FALSE;
    SetCursor(nullptr);
    return TRUE;
  }

 private:
  // Entry and position are stored in the same call, so a test that has waited for the entry can
  // read the matching position at once.
  void Button(const char* name, POINT pt) {
    m_log->push_back(name);
    m_ptLast = pt;
  }
  std::vector<std::string>* m_log;
  int m_nCreateResult;
  bool m_bAutoDelete;
};

// Left, top, right, bottom: with the origin at 0, the last two are also the size, 200 by 150.
constexpr RECT kRect{0, 0, 200, 150};

// Compares whole entries, so "active" is not found in "inactive" or "app-active".
bool Has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

using Log = std::vector<std::string>;

TEST(WndLifecycle, FailedCreationRunsDestroyHandlersOnceAndDeletesAnAutoDeleteWindow) {
  REQUIRE_GUI();
  struct Case {
    bool autoDelete;
    Log expected;
  };
  const Case cases[] = {
      {true, {"create", "destroy", "ncdestroy", "deleted"}},
      {false, {"create", "destroy", "ncdestroy"}},
  };
  for (const Case& c : cases) {
    Log log;
    auto* wnd = new CLogWnd(&log, -1, c.autoDelete);
    // An auto-delete window is gone once this has failed and the events are pumped, so from then
    // on the test reads the log and not `wnd`.
    EXPECT_FALSE(wnd->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, kRect, nullptr, 0));
    // Gives a late or repeated message time to arrive; a second "destroy" would then make the log
    // differ.
    fwtest::PumpFor(milliseconds(50));
    EXPECT_EQ(log, c.expected) << "auto-delete " << c.autoDelete;
    if (!c.autoDelete) {
      EXPECT_EQ(wnd->m_hWnd, nullptr);
      delete wnd;
    }
  }
  EXPECT_TRUE(fwtest::X().TopLevelWindows().empty());
}

TEST(WndLifecycle, CreateHandlerRunsBeforeTheWindowIsShownOnANativeWindow) {
  REQUIRE_GUI();
  Log log;
  CLogWnd wnd(&log);
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, kRect, nullptr, 0));
  EXPECT_FALSE(wnd.m_bVisibleAtCreate);
  EXPECT_NE(wnd.m_nIdAtCreate, 0u);
  // The same id during creation and after it shows that showing the window did not replace the
  // native window, so an id stored in OnCreate stays good.
  EXPECT_EQ(wnd.m_nIdAtCreate, wnd.GetNativeId());
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
  EXPECT_EQ(HWndFromNativeId(wnd.GetNativeId()), wnd.m_hWnd);
  EXPECT_EQ(wnd.m_hWnd->SurfaceWindow()->surfaceType(), QSurface::OpenGLSurface);
  RECT rc;
  wnd.GetClientRect(&rc);
  EXPECT_EQ(rc.right, 200);
  EXPECT_EQ(rc.bottom, 150);
  // Mapping is asynchronous, so the list is polled; the assertion also guards the [0] below.
  ASSERT_TRUE(fwtest::PumpUntil([] { return fwtest::X().TopLevelWindows().size() == 1; }));
  EXPECT_EQ(fwtest::X().TopLevelWindows()[0].id, wnd.GetNativeId());
  wnd.DestroyWindow();
  EXPECT_EQ(log, (Log{"create", "destroy", "ncdestroy"}));
}

// A window is visible only while X has it on the screen: not before it is shown, not from its
// showing until X has mapped it, not while it is unmapped (hidden, minimised).
TEST(WndLifecycle, VisibleOnlyWhileOnTheScreen) {
  REQUIRE_GUI();
  e2e::XClient& x = fwtest::X();
  Log log;
  CLogWnd wnd(&log);
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  auto visible = [&] { return wnd.IsWindowVisible() != FALSE; };
  fwtest::PumpFor(milliseconds(50));
  EXPECT_FALSE(visible()) << "never shown";
  wnd.GetNativeWindow()->setVisible(true);
  // No events may be pumped between showing and this check, or X's answer could already have been
  // handled.
  EXPECT_FALSE(visible()) << "shown, not mapped yet";
  ASSERT_TRUE(fwtest::PumpUntil(visible));
  // Unmapped by the test's X client and not through the window's own methods, so the window can
  // learn of it only from X.
  x.Unmap(wnd.GetNativeId());
  EXPECT_TRUE(fwtest::PumpUntil([&] { return !visible(); })) << "unmapped";
  x.Map(wnd.GetNativeId());
  EXPECT_TRUE(fwtest::PumpUntil(visible)) << "mapped again";
  wnd.DestroyWindow();
}

TEST(WndLifecycle, PostedCloseIsQueuedThenDestroysAndDeletesTheWindow) {
  REQUIRE_GUI();
  Log log;
  auto* wnd = new CLogWnd(&log, 0, true);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  ASSERT_TRUE(wnd->PostMessage(WM_CLOSE));
  EXPECT_FALSE(Has(log, "destroy"));  // not before the loop gets to it
  // Waits on the log because `wnd` dangles as soon as "deleted" is written.
  ASSERT_TRUE(fwtest::PumpUntil([&] { return Has(log, "deleted"); }));
  EXPECT_EQ(log, (Log{"create", "destroy", "ncdestroy", "deleted"}));
}

TEST(WndLifecycle, MessagesPostedToADestroyedWindowAreDropped) {
  REQUIRE_GUI();
  Log log;
  CLogWnd wnd(&log);
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  // Two closes are still queued when the window is destroyed directly; were either delivered, the
  // log would hold a second "destroy".
  wnd.PostMessage(WM_CLOSE);
  wnd.PostMessage(WM_CLOSE);
  wnd.DestroyWindow();
  fwtest::PumpFor(milliseconds(50));
  EXPECT_EQ(log, (Log{"create", "destroy", "ncdestroy"}));
  EXPECT_FALSE(wnd.PostMessage(WM_CLOSE));
  EXPECT_FALSE(wnd.DestroyWindow());
}

TEST(WndLifecycle, ChildWindowsGoAfterTheirParentsDestroyMessage) {
  REQUIRE_GUI();
  Log parentLog, childLog;
  CLogWnd parent(&parentLog);
  CLogWnd child(&childLog);
  ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  ASSERT_TRUE(
      child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &parent, 0));
  // Only the parent is destroyed by hand; the child's complete log and null handle show that it
  // went too.
  parent.DestroyWindow();
  EXPECT_EQ(childLog, (Log{"create", "destroy", "ncdestroy"}));
  EXPECT_EQ(child.m_hWnd, nullptr);
}

// What a window takes on registers its teardown: each runs once, however often it was
// registered, last registered first and before WM_DESTROY, with the window still there; only
// the window that registered it runs it.
Log* g_teardownLog = nullptr;
// The teardowns get just the window, so they reach the log through the global, which must be set
// before a window that registered them is destroyed.
void TeardownA(CWnd* w) { g_teardownLog->push_back(w->m_hWnd ? "a" : "a without window"); }
void TeardownB(CWnd* w) { g_teardownLog->push_back(w->m_hWnd ? "b" : "b without window"); }

TEST(WndLifecycle, TeardownsRunOnceInReverseBeforeTheDestroyMessage) {
  REQUIRE_GUI();
  Log log, otherLog;
  g_teardownLog = &log;
  CLogWnd wnd(&log), other(&otherLog);
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  ASSERT_TRUE(other.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  wnd.RunAtDestroy(&TeardownA);
  wnd.RunAtDestroy(&TeardownB);
  // A repeat keeps its first place: A, B, A counts as A, B and runs as b, a. Had it moved A to the
  // end, the log would read a, b.
  wnd.RunAtDestroy(&TeardownA);
  // Nothing was registered on this window, so its end must leave no "a" or "b" in `log`, where
  // they would show up early.
  other.DestroyWindow();
  wnd.DestroyWindow();
  wnd.DestroyWindow();
  g_teardownLog = nullptr;
  EXPECT_EQ(log, (Log{"create", "b", "a", "destroy", "ncdestroy"}));
  EXPECT_EQ(otherLog, (Log{"create", "destroy", "ncdestroy"}));
}

TEST(WndTimer, PreciseTimerTicksUntilKilledAndEndsWithTheWindow) {
  REQUIRE_GUI();
  Log log;
  CLogWnd wnd(&log);
  EXPECT_EQ(wnd.SetTimer(7, 1, nullptr), 0u);  // no window yet
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  EXPECT_EQ(wnd.SetTimer(7, 1, nullptr), 7u);
  ASSERT_TRUE(fwtest::PumpUntil([&] { return wnd.m_nTicks >= 20; }));
  EXPECT_TRUE(wnd.KillTimer(7));
  // Read straight after the kill with no pumping between, so even a tick already on its way would
  // be caught as an extra one.
  int ticks = wnd.m_nTicks;
  fwtest::PumpFor(milliseconds(30));
  EXPECT_EQ(wnd.m_nTicks, ticks);

  // Left running on purpose, so that only the window's destruction can stop it.
  wnd.SetTimer(7, 1, nullptr);
  wnd.DestroyWindow();
  ticks = wnd.m_nTicks;
  fwtest::PumpFor(milliseconds(30));
  EXPECT_EQ(wnd.m_nTicks, ticks);
}

TEST(WndTimer, TimerKeepsFiringInsideANestedModalLoop) {
  REQUIRE_GUI();
  Log log;
  CLogWnd wnd(&log);
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, kRect, nullptr, 0));
  QEventLoop modal;  // what a modal dialog runs
  // The count rises by one per tick, so the equality holds on exactly one tick, the tenth.
  wnd.m_onTick = [&] {
    if (wnd.m_nTicks == 10) modal.quit();
  };
  wnd.SetTimer(7, 1, nullptr);
  // A fallback: if the timer stalls in the nested loop, the loop ends after 3 seconds and the
  // count check fails instead of the test hanging.
  QTimer::singleShot(3000, &modal, &QEventLoop::quit);
  modal.exec();
  EXPECT_GE(wnd.m_nTicks, 10);
  wnd.DestroyWindow();
}

// Gives each test a shown, active window with its corner at (100, 100), so a client position is
// the screen position less 100 both ways.
class WndInput : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GUI();
    wnd_ = std::make_unique<CLogWnd>(&log_);
    fwtest::X().MoveTo(1000, 1000);  // off the window, so showing it reports no position
    ASSERT_TRUE(wnd_->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250},
                               nullptr, 0));
    ASSERT_TRUE(fwtest::PumpUntil([&] { return Has(log_, "active"); }))
        << "a shown top-level window is activated";
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp stopped early, so there may be no window. One that
    // a test has already closed is fine too: DestroyWindow then just returns FALSE.
    if (wnd_) wnd_->DestroyWindow();
  }
  // Declared before the window so that it is destroyed after it; the window's destructor still
  // writes here.
  Log log_;
  std::unique_ptr<CLogWnd> wnd_;
};

TEST_F(WndInput, ActivationComesInTheWindowsOrder) {
  // The application's activation (when it was not active yet) comes first.
  Log seen = log_;
  // Taken out of a copy, because whether the application was already active depends on what ran
  // before; the rest of the order is fixed.
  seen.erase(std::remove(seen.begin(), seen.end(), "app-active"), seen.end());
  EXPECT_EQ(Log(seen.begin(), seen.begin() + 3), (Log{"create", "ncactive", "active"}));
  if (Has(log_, "app-active")) {
    EXPECT_EQ(log_[1], "app-active");
  }
}

TEST_F(WndInput, PointerMovesArriveInClientCoordinatesOnePixelAtATime) {
  fwtest::X().MoveTo(150, 120);
  // Screen (150, 120) less the corner (100, 100) is (50, 20). Waiting on x is enough, as both
  // coordinates are stored together.
  ASSERT_TRUE(fwtest::PumpUntil([&] { return wnd_->m_ptLast.x == 50; }));
  EXPECT_EQ(wnd_->m_ptLast.y, 20);
  fwtest::X().MoveBy(1, 0);
  ASSERT_TRUE(fwtest::PumpUntil([&] { return wnd_->m_ptLast.x == 51; }));
  EXPECT_EQ(wnd_->m_ptLast.y, 20);
}

TEST_F(WndInput, ButtonsReachTheirHandlersWithThePosition) {
  fwtest::X().MoveTo(110, 130);
  const struct {
    int button;
    const char* entry;
  } cases[] = {{1, "lbutton"}, {2, "mbutton"}, {3, "rbutton"}};
  for (const auto& c : cases) {
    fwtest::X().Click(c.button);
    ASSERT_TRUE(fwtest::PumpUntil([&] { return Has(log_, c.entry); })) << c.entry;
    // Screen (110, 130) less the corner (100, 100) gives (10, 30).
    EXPECT_EQ(wnd_->m_ptLast.x, 10);
    EXPECT_EQ(wnd_->m_ptLast.y, 30);
  }
}

TEST_F(WndInput, KeysArriveAsVirtualKeysAndAltKeysAsSystemKeys) {
  fwtest::X().MoveTo(150, 150);
  const struct {
    const char* keysym;
    UINT vk;
  } keys[] = {{"a", 'A'},        {"7", '7'},          {"Escape", VK_ESCAPE}, {"Return", VK_RETURN},
              {"F5", VK_F1 + 4}, {"space", VK_SPACE}, {"Left", VK_LEFT}};
  // Letters and digits have their uppercase ASCII code as virtual key, so "a" arrives as 'A'. The
  // function keys are consecutive, which makes VK_F1 + 4 F5.
  for (const auto& k : keys) {
    // Emptied each round so that entry 0 belongs to this key.
    wnd_->m_keys.clear();
    ASSERT_TRUE(fwtest::X().TapKey(k.keysym));
    ASSERT_TRUE(fwtest::PumpUntil([&] { return !wnd_->m_keys.empty(); })) << k.keysym;
    EXPECT_EQ(wnd_->m_keys[0], k.vk) << k.keysym;
    EXPECT_EQ(wnd_->m_nKeyFlags & KF_ALTDOWN, 0u);
  }
  // Alt itself counts as a system key, so holding it around "x" yields two entries, VK_MENU and
  // then 'X'.
  fwtest::X().PressKey("Alt_L");
  fwtest::X().TapKey("x");
  fwtest::X().ReleaseKey("Alt_L");
  ASSERT_TRUE(fwtest::PumpUntil([&] { return wnd_->m_sysKeys.size() >= 2; }));
  EXPECT_EQ(wnd_->m_sysKeys, (std::vector<UINT>{VK_MENU, 'X'}));
}

TEST_F(WndInput, FocusMovingToAnotherWindowDeactivatesWindowAndApplication) {
  // Belongs to the test's X client, so giving it the focus takes the focus from the whole
  // application and not just from one window.
  const e2e::XWindow other = fwtest::X().CreateHostWindow(600, 600, 50, 50, 0);
  fwtest::X().Focus(other);
  ASSERT_TRUE(fwtest::PumpUntil([&] { return Has(log_, "app-inactive"); }));
  // Positions stand for order. A missing entry gives end(), which is less than nothing, so one of
  // the two comparisons below fails.
  const auto at = [&](const char* e) { return std::find(log_.begin(), log_.end(), e); };
  EXPECT_LT(at("ncinactive"), at("inactive"));
  EXPECT_LT(at("inactive"), at("app-inactive"));
  fwtest::X().DestroyWindow(other);
}

TEST_F(WndInput, SystemCommandMessageReachesTheWindowAndCloseCommandDestroysIt) {
  const unsigned long id = wnd_->GetNativeId();
  ASSERT_TRUE(fwtest::X().SendSysCommand(id, SC_SCREENSAVE));
  ASSERT_TRUE(fwtest::PumpUntil([&] { return !wnd_->m_commands.empty(); }));
  EXPECT_EQ(wnd_->m_commands[0], SC_SCREENSAVE);
  EXPECT_NE(wnd_->m_hWnd, nullptr);  // the default handling ignores it
  fwtest::X().SendSysCommand(id, SC_CLOSE);
  // The fixture's window does not delete itself, so its handle can still be read after the close.
  ASSERT_TRUE(fwtest::PumpUntil([&] { return wnd_->m_hWnd == nullptr; }));
  EXPECT_TRUE(Has(log_, "destroy"));
}

TEST(WndCursor, ClassCursorIsFixedByTheClassAndSetCursorNullBlanksTheWindow) {
  REQUIRE_GUI();
  const LPCSTR blankClass = AfxRegisterWndClass(0, LoadCursorResource(IDC_BLANK));
  const LPCSTR plainClass = AfxRegisterWndClass(0);
  // The text is compared, not the pointer: equal arguments must give an equal name. The earlier
  // names are read again here and below, so a later registration must not overwrite them.
  EXPECT_STREQ(AfxRegisterWndClass(0, LoadCursorResource(IDC_BLANK)), blankClass);
  EXPECT_STRNE(blankClass, plainClass);
  EXPECT_EQ(LoadCursorResource(128), nullptr);

  Log log;
  CLogWnd blank(&log), plain(&log);
  // The two windows lie side by side, x 0 to 200 and 400 to 600, so the pointer at x 100 is over
  // the blank one and at 500 over the plain one.
  ASSERT_TRUE(blank.CreateEx(0, blankClass, nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200},
                             nullptr, 0));
  ASSERT_TRUE(plain.CreateEx(0, plainClass, nullptr, WS_POPUP | WS_VISIBLE, RECT{400, 0, 600, 200},
                             nullptr, 0));
  fwtest::X().MoveTo(100, 100);
  EXPECT_TRUE(fwtest::PumpUntil([] { return fwtest::X().CursorIsBlank(); }));
  fwtest::X().MoveTo(500, 100);
  EXPECT_TRUE(fwtest::PumpUntil([] { return !fwtest::X().CursorIsBlank(); }));

  plain.m_bBlankOnSetCursor = true;
  // The flag alone changes nothing; the pointer has to move for the window to be asked for its
  // cursor again.
  fwtest::X().MoveBy(1, 1);
  EXPECT_TRUE(fwtest::PumpUntil([] { return fwtest::X().CursorIsBlank(); }));
  blank.DestroyWindow();
  plain.DestroyWindow();
}

}  // namespace
