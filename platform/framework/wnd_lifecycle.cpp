// CWnd's life: creating the native window (WM_CREATE before it is shown), destroying it with its
// children (WM_DESTROY, PostNcDestroy), and the stand-ins for foreign windows.
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/framework/app.h"
#include "platform/framework/cursor.h"
#include "platform/framework/display_change.h"
#include "platform/framework/foreign.h"
#include "platform/framework/host_watch.h"
#include "platform/framework/monitor_covers.h"
#include "platform/framework/native_window.h"
#include "platform/framework/screen_geometry.h"
#include "platform/framework/window_registry.h"
#include "platform/framework/window_surface.h"
#include "platform/framework/wnd.h"
#include "platform/framework/wm_requests.h"

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (IsOwnWindow()) DestroyWindow();
}

bool CWnd::IsOwnWindow() const { return m_hWnd && !m_bForeign; }

CWnd* MakeForeignWrapper(HWND hWnd) {
  auto* wrapper = new CWnd;
  wrapper->m_hWnd = hWnd;
  wrapper->m_bForeign = true;
  return wrapper;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT, void* lpParam) {
  return CreateNative(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect,
                      pParentWnd ? pParentWnd->m_hWnd : nullptr, lpParam);
}

BOOL CWnd::CreateNative(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, HWND hWndParent, void* lpParam) {
  if (m_hWnd || !qGuiApp) return FALSE;
  const bool child = dwStyle & WS_CHILD;
  QWindow* parentWindow = nullptr;
  if (child) {
    if (!hWndParent) return FALSE;
    parentWindow =
        IsForeignHandle(hWndParent) ? ForeignQWindow(hWndParent) : hWndParent->SurfaceWindow();
    if (!parentWindow) return FALSE;
  }
  InstallX11EventFilter();
  WatchApplicationState();
  WatchDisplayChanges();

  auto* native = new CNativeWindow(this);
  native->setSurfaceType(QSurface::OpenGLSurface);
  native->setFormat(WindowSurface().format);
  // A popup over the whole primary monitor is the full-screen window, as Windows takes it to be:
  // a window manager is told so (below) and keeps it above its panels and docks.
  const bool fullScreen = !child && IsPrimaryMonitorRect(rect);
  if (child)
    native->setParent(parentWindow);
  else if (fullScreen)
    native->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  else
    native->setFlags(Qt::Window | Qt::FramelessWindowHint);
  if (lpszWindowName) native->setTitle(QString::fromUtf8(lpszWindowName));
  if (HCURSOR cursor = ClassCursor(lpszClassName))
    native->setCursor(QCursor(static_cast<Qt::CursorShape>(cursor->nShape)));
  PlaceWindowAt(native, rect);
  // The native window exists before WM_CREATE, so OnCreate can make a device for it, and is
  // placed exactly in device pixels once it does. Inside another program's window it asks the
  // window manager for nothing.
  const bool inHost = child && IsForeignHandle(hWndParent);
  {
    std::optional<CMakingWindowInHost> making;
    if (inHost) making.emplace();
    native->create();
  }
  if (inHost) NoteWindowInHost(static_cast<std::uint32_t>(native->winId()));
  PlaceWindowAt(native, rect);
  // X makes no child under a host that has gone in the meantime, and Qt does not notice; a device
  // on the missing window would hit driver workaround mesa-swrast-gone-window
  // (platform/d3d9/gl/driver_workarounds.h). Fail before WM_CREATE instead.
  if (inHost && !IsDrawableWindow(native->winId())) {
    const auto id = static_cast<std::uint32_t>(native->winId());
    delete native;
    ForgetWindowInHost(id);
    PostNcDestroy();  // may delete this
    return FALSE;
  }

  native->m_bInForeignWindow = inHost;
  m_dwStyle = dwStyle;
  AttachHandle(native, hWndParent);
  if (inHost) {
    WatchHostAndChild(static_cast<std::uint32_t>(ForeignId(hWndParent)),
                      static_cast<std::uint32_t>(native->winId()));
    FollowForeignParent(this, hWndParent);
  }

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
  if (!m_hWnd) return FALSE;  // OnCreate destroyed the window itself
  // The host may have gone while OnCreate set the window up.
  if (native->m_bInForeignWindow && !IsDrawableWindow(native->winId())) {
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

BOOL CWnd::DestroyWindow() {
  if (!IsOwnWindow() || m_bDestroying) return FALSE;
  m_bDestroying = true;
  StopFollowing(this);
  StopWatching(static_cast<std::uint32_t>(GetNativeId()));
  RemoveMonitorCovers(this);
  WindowProc(WM_DESTROY, 0, 0);

  // Child windows go after their parent's WM_DESTROY and before its native window.
  for (;;) {
    const auto& live = LiveWindows();
    auto it = std::find_if(live.begin(), live.end(),
                           [this](CWnd* w) { return w->m_hWndParent == m_hWnd; });
    if (it == live.end()) break;
    CWnd* child = *it;
    child->m_hWndParent = nullptr;  // ensures progress even if the child refuses
    child->DestroyWindow();
  }

  if (auto* native = NativeOf(m_hWnd)) {
    native->m_timers.KillAll(native);
    native->m_pOwner = nullptr;
    const auto id = static_cast<std::uint32_t>(native->winId());
    native->destroy();
    ForgetWindowInHost(id);
    // Inside one of the window's own events Qt still uses it after we return; delete it later.
    if (native->m_nDispatchDepth > 0)
      native->deleteLater();
    else
      delete native;
  } else {
    DestroyHandle();
  }

  m_hWnd = nullptr;
  m_hWndParent = nullptr;
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_bDestroying = false;

  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  PostNcDestroy();  // may delete this
  return TRUE;
}
