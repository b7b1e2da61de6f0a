#include "SaverWnd.h"

#include <cstdlib>
#include <utility>

#include "MyScript.h"
#include "Resources.h"
#include "platform/framework/app.h"
#include "platform/framework/cursor.h"
#include "platform/framework/monitor_covers.h"
#include "platform/framework/sysinfo.h"
#include "platform/framework/toolkit_workarounds.h"
#include "platform/x11/display.h"

namespace {
constexpr UINT_PTR kClosingTimer = CBaseWnd::kFirstOwnTimer;
// More than a hand's first report of a slow move: XWayland's pointer going to the compositor's.
constexpr long kGuessJump = 4;
}  // namespace

BOOL g_bClosingStarted = FALSE;
BOOL g_bFirstMouseMove = TRUE;
POINT g_ptMouseStart = {0, 0};
BOOL g_bMouseTriggered = FALSE;
// Toolkit workaround xwayland-pointer-guessed-at-map (toolkit_workarounds.h).
BOOL g_bMouseStartGuessed = FALSE;

CSaverWnd::CSaverWnd(TRenderOptions options, BOOL bEndWithEffect)
    : CBaseWnd(TRUE, std::move(options)), m_bEndWithEffect(bEndWithEffect) {}

void CSaverWnd::CreateFullScreen() {
  RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!g_lpszWndClass) {
    g_lpszWndClass = AfxRegisterWndClass(0, LoadCursorResource(IDC_TRANSPARENT));
  }
  m_scene.m_bBackdropAfterOpening = m_bEndWithEffect;
  m_bPlacedByCompositor = qrx::x11::IsXWayland();
  g_bMouseStartGuessed =
      m_bPlacedByCompositor && qrx::WorkaroundOn(kXWaylandPointerGuessedAtMap) ? TRUE : FALSE;
  // A failed creation has shown its message and posted the quit message already.
  if (!CreateEx(0, g_lpszWndClass, nullptr, WS_POPUP | WS_VISIBLE, rect,
                static_cast<CWnd*>(nullptr), 0))
    return;
  // The other monitors show the background colour, and input there counts as input here.
  CoverOtherMonitors(this, m_options.rgbBackground);
}

void CSaverWnd::OnUserInput() {
  if (!m_bEndWithEffect || g_bClosingStarted) {
    PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  g_bClosingStarted = TRUE;
  BeginClosingEffect(m_scene);
  // The closing shows now and ends on time, however long the pause between frames.
  DrawFrameSoon();
  SetTimer(kClosingTimer, static_cast<UINT>(ClosingDuration), nullptr);
}

void CSaverWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kClosingTimer) {
    CBaseWnd::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kClosingTimer);
  PostMessage(WM_CLOSE, 0, 0);
}

void CSaverWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  OnUserInput();
  CBaseWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSaverWnd::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  OnUserInput();
  CBaseWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CSaverWnd::OnLButtonDown(UINT nFlags, POINT point) {
  OnUserInput();
  CBaseWnd::OnLButtonDown(nFlags, point);
}

void CSaverWnd::OnMButtonDown(UINT nFlags, POINT point) {
  OnUserInput();
  CBaseWnd::OnMButtonDown(nFlags, point);
}

void CSaverWnd::OnRButtonDown(UINT nFlags, POINT point) {
  OnUserInput();
  CBaseWnd::OnRButtonDown(nFlags, point);
}

// The first report only records where the pointer is (the window appearing under it sends one);
// any later position that differs, by even a pixel, counts once per process. Under XWayland the
// first place may be XWayland's guess, and its pointer then jumps to where the compositor's is: a
// first change of more than a few pixels is recorded again instead, once.
void CSaverWnd::OnMouseMove(UINT nFlags, POINT point) {
  // The compositor moves the window under XWayland (onto the focused output) while the pointer
  // stays: there the place is compared on the screen.
  POINT at = point;
  if (m_bPlacedByCompositor && !g_bMouseTriggered) {
    RECT r{};
    GetWindowRect(&r);
    at.x += r.left;
    at.y += r.top;
  }
  const bool moved = at.x != g_ptMouseStart.x || at.y != g_ptMouseStart.y;
  if (g_bFirstMouseMove) {
    g_ptMouseStart = at;
    g_bFirstMouseMove = FALSE;
  } else if (moved && g_bMouseStartGuessed &&
             (std::abs(at.x - g_ptMouseStart.x) > kGuessJump ||
              std::abs(at.y - g_ptMouseStart.y) > kGuessJump)) {
    g_ptMouseStart = at;
    g_bMouseStartGuessed = FALSE;
  } else if (!g_bMouseTriggered && moved) {
    OnUserInput();
    g_bMouseTriggered = TRUE;
  }
  CBaseWnd::OnMouseMove(nFlags, point);
}

// A second activation of the saver, and closing from the system menu, are ignored.
void CSaverWnd::OnSysCommand(UINT nID, LPARAM lParam) {
  if (nID == SC_SCREENSAVE || nID == SC_CLOSE) return;
  CBaseWnd::OnSysCommand(nID, lParam);
}

void CSaverWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  if (nState == WA_INACTIVE) PostMessage(WM_CLOSE, 0, 0);
  CBaseWnd::OnActivate(nState, pWndOther, bMinimized);
}

void CSaverWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  if (!bActive) PostMessage(WM_CLOSE, 0, 0);
  CBaseWnd::OnActivateApp(bActive, dwThreadID);
}

BOOL CSaverWnd::OnNcActivate(BOOL bActive) {
  if (!bActive) return FALSE;  // keep the active look
  return CBaseWnd::OnNcActivate(bActive);
}

BOOL CSaverWnd::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/) {
  SetCursor(nullptr);
  return TRUE;
}

// The primary monitor may have moved or changed its size, and others come or gone: the window
// covers the primary again and every other monitor gets its cover. The pointer has not moved, so
// the place the first mouse move recorded moves with the window's corner.
void CSaverWnd::OnDisplayChange(UINT nBitsPerPixel, int cxScreen, int cyScreen) {
  RECT before{};
  GetWindowRect(&before);  // where it was, in the new screen coordinates
  MoveWindow(0, 0, cxScreen, cyScreen);
  if (!m_bPlacedByCompositor) {
    g_ptMouseStart.x += before.left;
    g_ptMouseStart.y += before.top;
  }
  CoverOtherMonitors(this, m_options.rgbBackground);
  CBaseWnd::OnDisplayChange(nBitsPerPixel, cxScreen, cyScreen);
}

void CSaverWnd::OnDestroy() {
  PostQuitMessage(0);
  CBaseWnd::OnDestroy();
}
