// CWnd's life in the named steps wnd.h lists: creating Qt's native window (WM_CREATE before it is
// shown) and destroying a window with its children (WM_DESTROY, PostNcDestroy).
#include <QGuiApplication>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/framework/app.h"
#include "platform/framework/cursor.h"
#include "platform/framework/display_change.h"
#include "platform/framework/foreign.h"
#include "platform/framework/host_watch.h"
#include "platform/framework/native_window.h"
#include "platform/framework/screen_geometry.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/window_registry.h"
#include "platform/framework/window_surface.h"
#include "platform/framework/wnd.h"
#include "platform/framework/wm_requests.h"
#include "platform/x11/windows.h"

namespace {

void StopWatchingHost(CWnd* pWnd) {
  StopWatching(static_cast<std::uint32_t>(pWnd->GetNativeId()));
}

// Qt's window for a CWnd, made and placed, or null when X made none: a host that has gone in the
// meantime gets no child, and Qt does not notice; a device on the missing window would hit driver
// workaround mesa-swrast-gone-window (platform/d3d9/gl/driver_workarounds.h).
CNativeWindow* MakeQtWindow(CWnd* owner, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                            const RECT& rect, QWindow* parentWindow, bool fullScreen,
                            bool inHost, bool onDesktop) {
  auto* native = new CNativeWindow(owner);
  native->setSurfaceType(QSurface::OpenGLSurface);
  native->setFormat(WindowSurface().format);
  if (parentWindow)
    native->setParent(parentWindow);
  // On the desktop the pointer passes through to it.
  if (onDesktop) native->setFlags(native->flags() | Qt::WindowTransparentForInput);
  else if (fullScreen)
    native->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  else
    native->setFlags(Qt::Window | Qt::FramelessWindowHint);
  if (lpszWindowName) native->setTitle(QString::fromUtf8(lpszWindowName));
  if (HCURSOR cursor = ClassCursor(lpszClassName))
    native->setCursor(QCursor(static_cast<Qt::CursorShape>(cursor->nShape)));
  // Placed for Qt to make it there, then again exactly in device pixels once X has it (toolkit
  // workaround qt-logical-geometry). Inside another program's window it asks the window manager
  // for nothing (qt-wm-requests-in-host).
  PlaceWindowAt(native, rect);
  {
    std::optional<CMakingWindowInHost> making;
    if (inHost) making.emplace();
    native->create();
  }
  const auto id = static_cast<std::uint32_t>(native->winId());
  if (inHost) NoteWindowInHost(id);
  if (onDesktop) qrx::x11::KeepOnTheDesktop(id);
  PlaceWindowAt(native, rect);
  if (inHost && !IsDrawableWindow(id)) {
    delete native;
    ForgetWindowInHost(id);
    return nullptr;
  }
  native->m_bInForeignWindow = inHost;
  return native;
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (IsOwnWindow()) DestroyWindow();
}

bool CWnd::IsOwnWindow() const { return m_hWnd && !m_bForeign; }

void CWnd::RunAtDestroy(void (*teardown)(CWnd* pWnd)) {
  for (int i = 0; i < m_nTeardowns; ++i)
    if (m_teardowns[i] == teardown) return;
  assert(m_nTeardowns < kMaxTeardowns);
  if (m_nTeardowns < kMaxTeardowns) m_teardowns[m_nTeardowns++] = teardown;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT, void* lpParam) {
  return CreateNative(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect,
                      pParentWnd ? pParentWnd->m_hWnd : nullptr, lpParam);
}

// ---- Creation ----------------------------------------------------------------------------------

void CWnd::WatchTheSession() {
  InstallX11EventFilter();
  WatchApplicationState();
  WatchDisplayChanges();
}

BOOL CWnd::FailBeforeCreate() {
  PostNcDestroy();  // may delete this
  return FALSE;
}

BOOL CWnd::SendCreate(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                      const RECT& rect, HWND hWndParent, void* lpParam) {
  CREATESTRUCT cs{lpParam,
                  hWndParent,
                  static_cast<int>(rect.bottom - rect.top),
                  static_cast<int>(rect.right - rect.left),
                  static_cast<int>(rect.top),
                  static_cast<int>(rect.left),
                  static_cast<LONG>(dwStyle),
                  lpszWindowName,
                  lpszClassName,
                  dwExStyle};
  if (WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();  // may delete this
    return FALSE;
  }
  return m_hWnd != nullptr;  // OnCreate may have destroyed the window itself
}

BOOL CWnd::CreateNative(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, HWND hWndParent, void* lpParam) {
  if (m_hWnd || !qGuiApp) return FALSE;
  const bool child = dwStyle & WS_CHILD;
  if (!child && NativeWaylandSaver())
    return CreateOnWayland(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, lpParam);
  QWindow* parentWindow = nullptr;
  if (child) {
    if (!hWndParent) return FALSE;
    parentWindow =
        IsForeignHandle(hWndParent) ? ForeignQWindow(hWndParent) : hWndParent->SurfaceWindow();
    if (!parentWindow) return FALSE;
  }
  WatchTheSession();

  // A popup over the whole primary monitor is the full-screen window, as Windows takes it to be:
  // a window manager is told so (below) and keeps it above its panels and docks.
  const bool fullScreen = !child && IsPrimaryMonitorRect(rect);
  const bool inHost = child && IsForeignHandle(hWndParent);
  const bool onDesktop = inHost && IsDesktopHandle(hWndParent);
  CNativeWindow* native = MakeQtWindow(this, lpszClassName, lpszWindowName, rect, parentWindow,
                                       fullScreen, inHost, onDesktop);
  if (!native) return FailBeforeCreate();

  m_dwStyle = dwStyle;
  AttachHandle(native, hWndParent);
  if (inHost) {
    WatchHostAndChild(static_cast<std::uint32_t>(ForeignId(hWndParent)),
                      static_cast<std::uint32_t>(native->winId()));
    RunAtDestroy(&StopWatchingHost);
    FollowForeignParent(this, hWndParent);  // registers its own teardown
  }

  if (!SendCreate(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, hWndParent, lpParam))
    return FALSE;
  // The host may have gone while OnCreate set the window up.
  if (inHost && !IsDrawableWindow(native->winId())) {
    DestroyWindow();  // may delete this
    return FALSE;
  }
  if (dwStyle & WS_VISIBLE) {
    // A window manager keeps its panels over an ordinary window (XWayland's too): the full-screen
    // popup says what it is before it is mapped.
    if (fullScreen) native->setWindowStates(Qt::WindowFullScreen);
    native->setVisible(true);
    if (!child) native->requestActivate();
  }
  return TRUE;
}

// ---- Destruction -------------------------------------------------------------------------------

void CWnd::RunTeardowns() {
  while (m_nTeardowns > 0) m_teardowns[--m_nTeardowns](this);
}

// Child windows go after their parent's WM_DESTROY and before its native window.
void CWnd::DestroyChildren() {
  for (;;) {
    const auto& live = LiveWindows();
    auto it = std::find_if(live.begin(), live.end(),
                           [this](CWnd* w) { return w->m_hWndParent == m_hWnd; });
    if (it == live.end()) break;
    CWnd* child = *it;
    child->m_hWndParent = nullptr;  // ensures progress even if the child refuses
    child->DestroyWindow();
  }
}

void CWnd::DestroyNative() {
  if (auto* native = NativeOf(m_hWnd)) {
    native->m_timers.KillAll(native);
    native->m_pOwner = nullptr;
    const auto id = static_cast<std::uint32_t>(native->winId());
    native->destroy();
    ForgetWindowInHost(id);  // once Qt has withdrawn it
    // Inside one of the window's own events Qt still uses it after we return; delete it later.
    if (native->m_nDispatchDepth > 0)
      native->deleteLater();
    else
      delete native;
  } else if (!DestroyWaylandWindow(m_hWnd)) {
    DestroyHandle();
  }
}

void CWnd::ForgetWindow() {
  m_hWnd = nullptr;
  m_hWndParent = nullptr;
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_bDestroying = false;
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
}

BOOL CWnd::DestroyWindow() {
  if (!IsOwnWindow() || m_bDestroying) return FALSE;
  m_bDestroying = true;
  RunTeardowns();
  WindowProc(WM_DESTROY, 0, 0);
  DestroyChildren();
  DestroyNative();
  ForgetWindow();
  PostNcDestroy();  // may delete this
  return TRUE;
}
