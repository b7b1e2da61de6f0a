#include "BaseWnd.h"

#include <chrono>
#include <utility>

#include "Saver/TraceLines.h"
#include "Saver/MyScript.h"
#include "Saver/Resources.h"
#include "platform/framework/cursor.h"
#include "platform/framework/trace.h"

LPCSTR g_lpszWndClass = nullptr;

namespace {
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kFrameNowTimer = 2;
// The start-up benchmark times the process up to this trace line.
bool g_bFirstFrameTraced = false;
// When the first render window was set up, to trace how long its first frame waited.
std::chrono::steady_clock::time_point g_windowMade;

// The frame timer's period: the host's pause between frames (microseconds, to the nearest
// millisecond), or the 1 ms of "as fast as the display allows".
UINT FramePeriod(int delayMicroseconds) {
  const long long ms = (static_cast<long long>(delayMicroseconds) + 500) / 1000;
  return ms > 1 ? static_cast<UINT>(ms) : 1;
}
}  // namespace

// A preview, a host's window and the dialog's preview never close with the effect.
CBaseWnd::CBaseWnd(BOOL bAutoDelete, TRenderOptions options)
    : m_bAutoDelete(bAutoDelete), m_options(std::move(options)) {
  m_scene.m_bBackdropAfterOpening = FALSE;
}

CBaseWnd::~CBaseWnd() = default;

// The first window of the process fixes the class cursor: blank for the saver, none for a
// preview child (the host's cursor shows).
BOOL CBaseWnd::Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd) {
  if (!g_lpszWndClass) {
    HCURSOR cursor = (dwStyle & WS_CHILD) ? nullptr : LoadCursorResource(IDC_TRANSPARENT);
    g_lpszWndClass = AfxRegisterWndClass(0, cursor);
  }
  return CreateEx(dwExStyle, g_lpszWndClass, nullptr, dwStyle, rect, pParentWnd, 0);
}

void CBaseWnd::SetBackgroundColor(COLORREF rgb) { m_scene.SetBackgroundColor(rgb); }

int CBaseWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_scene.m_bRound = m_options.bRound;
  if (!m_scene.InitD3D(m_hWnd, 0, 0, m_options.pfnDirect3DCreate9) ||
      !m_scene.InitScene(m_options.modelFile)) {
    if (m_options.onStartFailed) m_options.onStartFailed();
    return -1;
  }
  SetBackgroundColor(m_options.rgbBackground);
  m_scene.m_bPendulous = m_options.bPendulous;
  if (m_options.bShowFps && !m_scene.ShowFrameRate()) {
    Trace("Saver", "No frame-rate readout: the device refused its texture or buffer\n");
  }
  // The first frame shows as soon as the window does, not a pause between frames later.
  if (!g_bFirstFrameTraced) g_windowMade = std::chrono::steady_clock::now();
  DrawFrameSoon();
  return 0;
}

void CBaseWnd::DrawFrameSoon() { SetTimer(kFrameNowTimer, 0, nullptr); }

void CBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer && nIDEvent != kFrameNowTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // A frame nobody can see is neither drawn nor presented: the opening starts, and the first
  // frame is traced, once one reaches the screen. A closing that cannot be seen ends at once.
  // A frame due at once is tried again at the next millisecond.
  if (!IsWindowVisible()) {
    if (g_script.closingActive) PostMessage(WM_CLOSE);
    return;
  }
  if (nIDEvent == kFrameNowTimer) {
    KillTimer(kFrameNowTimer);
    // The next frames come a pause apart from this one.
    SetTimer(kFrameTimer, FramePeriod(m_options.nFrameDelay), nullptr);
  }
  if (!g_bFirstFrameTraced) {
    const auto waited = std::chrono::steady_clock::now() - g_windowMade;
    Trace("Saver", "First frame begun %lld ms after its window was set up\n",
          static_cast<long long>(
              std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  }
  m_scene.Render();
  if (!g_bFirstFrameTraced) {
    g_bFirstFrameTraced = true;
    Trace(kFirstFrameTraceUnit, "%s\n", kFirstFrameTrace);
  }
}

void CBaseWnd::OnSize(UINT nType, int cx, int cy) {
  if (m_scene.m_pDevice && cx > 0 && cy > 0 &&
      SUCCEEDED(m_scene.m_pDevice->ResizeBackBuffer(static_cast<UINT>(cx), static_cast<UINT>(cy))))
    m_scene.FollowWindowShape();
  CWnd::OnSize(nType, cx, cy);
}

void CBaseWnd::OnDestroy() {
  m_scene.Cleanup();
  CWnd::OnDestroy();
}

void CBaseWnd::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}
