// The render window made with what it is given: its frames are cleared to the colour it got and
// swing as it was told, and a start that fails says so once, tells its maker and takes the
// window away. On Qt's offscreen platform and the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Saver/Resources.h"
#include "platform/framework/msgbox.h"
#include "tests/Saver/WindowFixture.h"

namespace {

using window_fixture::WindowTest;

// A render window that says when it is deleted.
class CProbeWnd : public CBaseWnd {
 public:
  CProbeWnd(BOOL bAutoDelete, TRenderOptions options, bool* pDeleted)
      : CBaseWnd(bAutoDelete, std::move(options)), m_pDeleted(pDeleted) {}
  ~CProbeWnd() override { *m_pDeleted = true; }

 private:
  bool* m_pDeleted;
};

constexpr RECT kRect{0, 0, 64, 48};

class BaseWnd : public WindowTest {};

TEST_F(BaseWnd, FramesAreClearedToTheColourItIsGivenAndSwingAsToldUntilTheDialogSaysOtherwise) {
  const struct {
    COLORREF rgb;
    BOOL pendulous;
    D3DCOLOR clear;  // alpha, red, green, blue from the highest byte
  } cases[] = {
      {0x666666, FALSE, 0xFF666666},
      {0x336699, TRUE, 0xFF996633},
      {0xFF336699, FALSE, 0xFF996633},  // the COLORREF's top byte is no colour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgb);
    device_.ClearLog();
    TRenderOptions options = Options();
    options.rgbBackground = c.rgb;
    options.bPendulous = c.pendulous;
    bool deleted = false;
    CProbeWnd wnd(FALSE, options, &deleted);
    ASSERT_TRUE(wnd.Create(0, WS_POPUP | WS_VISIBLE, kRect, nullptr));
    EXPECT_EQ(wnd.m_scene.m_bPendulous, c.pendulous);
    ASSERT_TRUE(PumpUntil([&] { return device_.CountCalls(RecordedCall::Present) >= 2; }));
    EXPECT_EQ(device_.Calls(RecordedCall::Clear).back().args[2], c.clear);

    // The dialog's colour button changes the colour of the frames that follow.
    wnd.SetBackgroundColor(0x0000FF);
    const size_t before = device_.CountCalls(RecordedCall::Clear);
    ASSERT_TRUE(PumpUntil([&] { return device_.CountCalls(RecordedCall::Clear) > before; }));
    EXPECT_EQ(device_.Calls(RecordedCall::Clear).back().args[2], 0xFFFF0000u);

    wnd.DestroyWindow();
    EXPECT_FALSE(deleted) << "a window without auto-delete is its owner's";
  }
}

// The projection's width over its height, from its matrix (m11 / m00 is the aspect).
float Aspect(const D3DMATRIX& projection) { return projection.m[1][1] / projection.m[0][0]; }

// With -round the projection takes the window's shape, and follows it when the window changes
// shape; without, it is 4:3 whatever the window.
TEST_F(BaseWnd, ARoundWindowsProjectionTakesTheWindowsShapeAndFollowsIt) {
  for (const BOOL round : {FALSE, TRUE}) {
    SCOPED_TRACE(round ? "round" : "4:3");
    TRenderOptions options = Options();
    options.bRound = round;
    bool deleted = false;
    CProbeWnd wnd(FALSE, options, &deleted);
    ASSERT_TRUE(wnd.Create(0, WS_POPUP | WS_VISIBLE, RECT{0, 0, 160, 90}, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return device_.CountCalls(RecordedCall::Present) >= 1; }));
    EXPECT_NEAR(Aspect(device_.Transform(D3DTS_PROJECTION)), round ? 160.0f / 90 : 4.0f / 3,
                1e-4f);
    wnd.MoveWindow(0, 0, 90, 160);
    ASSERT_TRUE(PumpUntil([&] {
      return std::abs(Aspect(device_.Transform(D3DTS_PROJECTION)) -
                      (round ? 90.0f / 160 : 4.0f / 3)) < 1e-4f;
    }));
    wnd.DestroyWindow();
  }
}

TEST_F(BaseWnd, AStartThatFailsShowsOneBoxTellsItsMakerAndTheWindowDeletesItself) {
  const struct {
    const char* what;
    bool noDevice;
    bool noModel;
  } cases[] = {{"no device", true, false}, {"no model file", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    int failures = 0;
    TRenderOptions options = Options();
    options.onStartFailed = [&] { ++failures; };
    if (c.noDevice) window_fixture::g_direct3d.device = nullptr;  // CreateDevice fails
    if (c.noModel) options.modelFile = (folder_ / "missing.3ds").string();
    bool deleted = false;
    auto* wnd = new CProbeWnd(TRUE, options, &deleted);
    EXPECT_FALSE(wnd->Create(0, WS_POPUP | WS_VISIBLE, kRect, nullptr));
    SetMessageBoxHook({});
    window_fixture::g_direct3d.device = &device_;
    EXPECT_EQ(boxes.size(), 1u);
    if (c.noDevice && !boxes.empty()) {
      EXPECT_EQ(boxes[0], kDeviceNotAvailable);
    }
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(deleted);
  }
}

}  // namespace
