// The saver window's input rules, with the window made as the program makes it (offscreen, on the
// recording device) and the input given as Qt events: which input starts the closing effect,
// which ends the saver at once, and which does nothing. The clock stands still, so the effect
// never ends by itself here.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Saver/MyScript.h"
#include "Saver/ProcessState.h"
#include "Saver/SaverWnd.h"
#include "platform/framework/systime.h"
#include "tests/Saver/WindowFixture.h"

namespace {

using window_fixture::WindowTest;

class CProbeSaverWnd : public CSaverWnd {
 public:
  CProbeSaverWnd(TRenderOptions options, BOOL bEndWithEffect, bool* pDeleted)
      : CSaverWnd(std::move(options), bEndWithEffect), m_pDeleted(pDeleted) {}
  ~CProbeSaverWnd() override { *m_pDeleted = true; }

 private:
  bool* m_pDeleted;
};

enum class In { Key, LeftButton, MiddleButton, RightButton, Move };
struct TInput {
  In what;
  int x = 0, y = 0;  // Move: where the pointer is
};
TInput MoveTo(int x, int y) { return {In::Move, x, y}; }

class SaverWnd : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    FakeClock clock{};
    clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 30, 0};
    clock.bFrozen = true;
    clock_ = clock;
    SetFakeClock(&clock_);
  }
  void TearDown() override {
    SetFakeClock(nullptr);
    WindowTest::TearDown();
  }

  // The state a saver process starts with.
  void StartAfresh() {
    ResetProcessState();
    device_.ClearLog();
  }

  void Give(CWnd& wnd, const TInput& input) {
    switch (input.what) {
      case In::Key:
        Key(wnd);
        break;
      case In::LeftButton:
        Click(wnd, Qt::LeftButton);
        break;
      case In::MiddleButton:
        Click(wnd, Qt::MiddleButton);
        break;
      case In::RightButton:
        Click(wnd, Qt::RightButton);
        break;
      case In::Move:
        MouseAt(wnd, input.x, input.y);
        break;
    }
  }

  FakeClock clock_{};
};

TEST_F(SaverWnd, InputStartsTheClosingEffectOrEndsTheSaverAsTheRulesSay) {
  const struct {
    const char* what;
    BOOL endWithEffect;
    std::initializer_list<TInput> inputs;
    bool closing;  // the closing effect has started
    bool ended;    // the window is gone
  } cases[] = {
      {"a key plays the effect", TRUE, {{In::Key}}, true, false},
      {"a second key ends at once", TRUE, {{In::Key}, {In::Key}}, true, true},
      {"a button plays the effect", TRUE, {{In::LeftButton}}, true, false},
      {"a key after a button ends", TRUE, {{In::RightButton}, {In::Key}}, true, true},
      {"without the effect a key ends", FALSE, {{In::Key}}, false, true},
      {"without the effect a button ends", FALSE, {{In::MiddleButton}}, false, true},
      {"the first move is only recorded", TRUE, {MoveTo(10, 10)}, false, false},
      {"the first move is only recorded, without the effect",
       FALSE,
       {MoveTo(10, 10)},
       false,
       false},
      {"a move to the same place is none", FALSE, {MoveTo(10, 10), MoveTo(10, 10)}, false, false},
      {"one pixel across ends", FALSE, {MoveTo(10, 10), MoveTo(11, 10)}, false, true},
      {"one pixel down plays the effect", TRUE, {MoveTo(10, 10), MoveTo(10, 11)}, true, false},
      {"the mouse counts once",
       TRUE,
       {MoveTo(10, 10), MoveTo(11, 10), MoveTo(300, 200)},
       true,
       false},
      {"a key after the mouse ends", TRUE, {MoveTo(10, 10), MoveTo(11, 10), {In::Key}}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    bool deleted = false;
    auto* wnd = new CProbeSaverWnd(Options(), c.endWithEffect, &deleted);
    wnd->CreateFullScreen();
    ASSERT_NE(wnd->m_hWnd, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return device_.CountCalls(RecordedCall::Present) >= 1; }));
    ASSERT_FALSE(deleted) << "ended before any input";
    for (const TInput& input : c.inputs) {
      Give(*wnd, input);
      Pump();
      if (deleted) break;
    }
    EXPECT_EQ(g_bClosingStarted != FALSE, c.closing);
    EXPECT_EQ(g_script.closingActive, c.closing);
    EXPECT_EQ(deleted, c.ended);
    if (!deleted) wnd->DestroyWindow();  // deletes it
    EXPECT_TRUE(deleted);
  }
}

}  // namespace
