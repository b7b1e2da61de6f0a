// Foreign parents: a child of another program's X window is sized from X, follows the parent's
// resizes and is destroyed with it; ids that name no window give no handle.
#include "platform/framework/foreign.h"

#include <gtest/gtest.h>

#include <QWindow>

#include "platform/framework/wnd.h"
#include "tests/platform/framework/gui_fixture.h"

namespace {

class CChildWnd : public CWnd {
 public:
  explicit CChildWnd(bool* pDeleted, int* pTicks = nullptr)
      : m_pDeleted(pDeleted), m_pTicks(pTicks) {}
  ~CChildWnd() override { *m_pDeleted = true; }
  int m_nDestroyed = 0;

 protected:
  void OnDestroy() override { ++m_nDestroyed; }
  void OnTimer(UINT_PTR) override {
    if (m_pTicks) ++*m_pTicks;
  }
  void PostNcDestroy() override { delete this; }

 private:
  bool* m_pDeleted;
  int* m_pTicks;
};

TEST(ForeignParent, ChildFillsTheHostFollowsItsResizeAndEndsWithIt) {
  REQUIRE_GUI();
  e2e::XClient& x = fwtest::X();
  const e2e::XWindow host = x.CreateHostWindow(50, 60, 300, 200, 0x102030);

  CWnd* parent = CWnd::FromHandle(HWndFromNativeId(host));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetNativeId(), host);
  EXPECT_EQ(CWnd::FromHandle(HWndFromNativeId(host)), parent);  // one lasting stand-in
  RECT rc;
  parent->GetClientRect(&rc);
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.right, 300);
  EXPECT_EQ(rc.bottom, 200);

  bool deleted = false;
  auto* child = new CChildWnd(&deleted);
  ASSERT_TRUE(child->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, parent, 0));
  const unsigned long childId = child->GetNativeId();
  auto childSizeIs = [&](int w, int h) {
    const auto kids = x.ViewableChildren(host);
    return kids.size() == 1 && kids[0].id == childId && kids[0].width == w && kids[0].height == h &&
           kids[0].x == 0 && kids[0].y == 0;
  };
  ASSERT_TRUE(fwtest::PumpUntil([&] { return childSizeIs(300, 200); }));

  x.ResizeWindow(host, 420, 250);
  ASSERT_TRUE(fwtest::PumpUntil([&] { return childSizeIs(420, 250); }));
  child->GetClientRect(&rc);
  EXPECT_EQ(rc.right, 420);
  EXPECT_EQ(rc.bottom, 250);

  x.DestroyWindow(host);
  ASSERT_TRUE(fwtest::PumpUntil([&] { return deleted; }));
}

// A frame drawn into the X window after it went makes Mesa's software GLX work on garbage sizes:
// once X has destroyed the host, the child gets no further tick, even with the host's
// DestroyNotify still queued behind a due timer.
TEST(ForeignParent, ChildOfAVanishedHostGetsNoFurtherTick) {
  REQUIRE_GUI();
  e2e::XClient& x = fwtest::X();
  const e2e::XWindow host = x.CreateHostWindow(0, 0, 120, 90, 0x102030);
  CWnd* parent = CWnd::FromHandle(HWndFromNativeId(host));
  ASSERT_NE(parent, nullptr);
  bool deleted = false;
  int ticks = 0;
  auto* child = new CChildWnd(&deleted, &ticks);
  ASSERT_TRUE(
      child->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 90}, parent, 0));
  ASSERT_EQ(child->SetTimer(1, 1, nullptr), 1u);
  ASSERT_TRUE(fwtest::PumpUntil([&] { return ticks > 3; }));

  x.DestroyWindow(host);  // done when it returns: X has processed the request
  const int ticksAtDestruction = ticks;
  ASSERT_TRUE(fwtest::PumpUntil([&] { return deleted; }));
  EXPECT_EQ(ticks, ticksAtDestruction);
}

// A pixmap and an input-only window answer some window requests, but nothing can be drawn into
// them: a child made under either never exists.
TEST(ForeignParent, IdsThatNameNoWindowGiveNoHandle) {
  REQUIRE_GUI();
  e2e::XClient& x = fwtest::X();
  const e2e::XWindow gone = x.CreateHostWindow(0, 0, 10, 10, 0);
  x.DestroyWindow(gone);
  const e2e::XPixmap pixmap =
      x.CreatePixmap(e2e::Image{64, 48, std::vector<uint32_t>(64 * 48, 0x00FF00)});
  const e2e::XWindow inputOnly = x.CreateInputOnlyWindow(0, 0, 64, 48);
  const struct {
    const char* what;
    unsigned long id;
  } cases[] = {
      {"zero", 0},
      {"a destroyed window", gone},
      {"an unused id", 0x1FFFFFF0},
      {"beyond 29 bits", 0xFFFFFFFF},
      {"beyond 32 bits", 0x7FFFFFFFFFFFull},
      {"a pixmap", pixmap},
      {"an input-only window", inputOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HWndFromNativeId(c.id), nullptr) << c.id;
    EXPECT_EQ(CWnd::FromHandle(HWndFromNativeId(c.id)), nullptr) << c.id;
  }
  x.FreePixmap(pixmap);
  x.DestroyWindow(inputOnly);
}

// The host goes between our look at it and the child's creation: the child is never made, so
// the creation fails before WM_CREATE; an auto-deleting window still deletes itself.
TEST(ForeignParent, HostGoneBeforeTheChildExistsFailsTheCreation) {
  REQUIRE_GUI();
  e2e::XClient& x = fwtest::X();
  const e2e::XWindow host = x.CreateHostWindow(0, 0, 100, 80, 0x102030);
  CWnd* parent = CWnd::FromHandle(HWndFromNativeId(host));
  ASSERT_NE(parent, nullptr);
  x.DestroyWindow(host);

  bool deleted = false;
  auto* child = new CChildWnd(&deleted);
  EXPECT_FALSE(
      child->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 80}, parent, 0));
  EXPECT_TRUE(deleted);
}

TEST(ForeignParent, ChildStyleWithoutParentFails) {
  REQUIRE_GUI();
  CWnd wnd;
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, nullptr, 0));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
}

}  // namespace
