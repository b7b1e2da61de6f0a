// Index: [native window] Qt events -> messages; [registry] live windows; [CWnd] creation,
// destruction, messages, timers, geometry; [handlers] default handling.
#include "wnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/framework/app.h"
#include "platform/framework/cursor.h"
#include "platform/framework/foreign.h"
#include "platform/framework/timer.h"

// ---------------------------------------------------------------------------------------------
// [native window]

// The QWindow behind a CWnd, and its HWND. Once its CWnd has destroyed it, it is detached and
// passes nothing on, so late events never reach a deleted object.
class CNativeWindow final : public QWindow, public HWND__ {
 public:
  explicit CNativeWindow(CWnd* owner) : m_pOwner(owner) {}

  QWindow* SurfaceWindow() override { return this; }

  // Null once DestroyWindow has detached the window; Send then returns 0 without calling anything.
  CWnd* m_pOwner;
  CTimerTable m_timers;
  // Raised around Dispatch and the WM_TIMER send. Above zero, DestroyWindow leaves the deletion to
  // deleteLater, because frames of this object are still on the stack.
  int m_nDispatchDepth = 0;
  bool m_bActive = false;
  // Size last reported by WM_SIZE, in device pixels. It starts as Qt's invalid size (-1, -1), so
  // the first resize event is always reported.
  QSize m_lastSize;

 protected:
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  bool Dispatch(QEvent* e);
  void SetActive(bool bActive);
  void PointerAt(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  POINT ToDevice(const QPointF& pos) const;
  // The message runs at once. A handler may destroy the window, which clears m_pOwner, so a second
  // Send in the same method then does nothing.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return m_pOwner ? m_pOwner->WindowProc(message, wParam, lParam) : 0;
  }
};

namespace {

UINT VirtualKeyOf(int key) {
  // Qt's codes for letters and digits are their ASCII codes, as are the virtual keys, so they pass
  // through unchanged.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<UINT>(key);
  // Both ranges are contiguous, so an offset is enough: Key_F4 gives VK_F1 + 3.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the virtual key is the same for both.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return VK_MENU;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_CapsLock:
      return VK_CAPITAL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return VK_LWIN;
    default:
      return VK_UNKNOWN;
  }
}

UINT MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (mods & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// Packs a point as two signed 16-bit halves, x in the low one. The cast through WORD keeps the
// sign bits of a negative x out of y's half: -5 is stored as 0xFFFB, and GET_X_LPARAM in
// WindowProc reads it back as -5.
LPARAM PointParam(POINT pt) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(pt.x)),
                    static_cast<WORD>(static_cast<short>(pt.y)));
}

}  // namespace

bool CNativeWindow::event(QEvent* e) {
  // Close must not reach QWindow, which would destroy the window behind the CWnd's back.
  if (e->type() == QEvent::Close) {
    e->ignore();
    if (m_pOwner) Send(WM_CLOSE);
    return true;
  }
  // A detached window still lets Qt do its own processing, but produces no messages.
  if (!m_pOwner) return QWindow::event(e);
  ++m_nDispatchDepth;
  const bool handled = Dispatch(e);
  --m_nDispatchDepth;
  // An event that Dispatch reports as handled stops here; for the others QWindow's own processing
  // follows the message.
  return handled || QWindow::event(e);
}

bool CNativeWindow::Dispatch(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      const UINT vk = VirtualKeyOf(k->key());
      // Alt together with Ctrl stays an ordinary key press, except for F10 and the Alt key itself,
      // which are system keys in any combination.
      const bool alt = k->modifiers() & Qt::AltModifier;
      // Windows makes Alt+key, Alt itself and F10 system keys.
      const bool sys =
          (alt && !(k->modifiers() & Qt::ControlModifier)) || vk == VK_MENU || vk == VK_F10;
      // This becomes the high word of lParam, with the scan code cut to its low eight bits; the
      // low word is a repeat count of 1. With Alt held and scan code 0x46, flags is 0x2046 and
      // lParam 0x20460001, which WindowProc splits again into nRepCnt and nFlags.
      const DWORD flags = (alt ? KF_ALTDOWN : 0) | (k->isAutoRepeat() ? KF_REPEAT : 0) |
                          (k->nativeScanCode() & 0xFF);
      Send(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, static_cast<LPARAM>(1u | (flags << 16)));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      UINT message;
      switch (m->button()) {
        case Qt::LeftButton:
          message = WM_LBUTTONDOWN;
          break;
        case Qt::RightButton:
          message = WM_RBUTTONDOWN;
          break;
        case Qt::MiddleButton:
          message = WM_MBUTTONDOWN;
          break;
        // Other buttons have no message here, yet count as handled, so QWindow does not see them
        // either.
        default:
          return true;
      }
      Send(message, MouseFlagsOf(m->buttons(), m->modifiers()),
           PointParam(ToDevice(m->position())));
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      PointerAt(m->position(), m->buttons(), m->modifiers());
      return true;
    }
    case QEvent::Enter: {
      // Windows reports a window appearing under the pointer with a mouse move.
      auto* en = static_cast<QEnterEvent*>(e);
      PointerAt(en->position(), QGuiApplication::mouseButtons(),
                QGuiApplication::keyboardModifiers());
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
      SetActive(true);
      return false;
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
      SetActive(false);
      return false;
    case QEvent::Resize: {
      // Qt sizes are logical and messages carry device pixels: 800x600 at a ratio of 1.5 is sent
      // as 1200x900. Comparing the device size drops resize events that change nothing.
      const QSize size = this->size() * devicePixelRatio();
      if (size != m_lastSize) {
        m_lastSize = size;
        Send(WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
      }
      return false;
    }
    default:
      return false;
  }
}

void CNativeWindow::timerEvent(QTimerEvent* e) {
  UINT_PTR id;
  // The table turns Qt's timer id into the id given to SetTimer. A tick whose timer is not in the
  // table is dropped.
  if (!m_pOwner || !m_timers.Find(e->timerId(), &id)) return;
  ++m_nDispatchDepth;
  Send(WM_TIMER, id);
  --m_nDispatchDepth;
}

void CNativeWindow::SetActive(bool bActive) {
  // Only top-level windows take part in activation, as on Windows; Qt reports both focus and
  // activation changes, so repeats are dropped.
  if (parent() || bActive == m_bActive) return;
  m_bActive = bActive;
  if (bActive) {
    Send(WM_NCACTIVATE, TRUE);
    Send(WM_ACTIVATE, WA_ACTIVE);
  } else {
    QWindow* other = QGuiApplication::focusWindow();
    // Null when the focus went to no window or to one that is not a CNativeWindow; the handler
    // then gets a null pWndOther.
    auto* otherHwnd = dynamic_cast<CNativeWindow*>(other);
    Send(WM_NCACTIVATE, FALSE);
    Send(WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(static_cast<HWND>(otherHwnd)));
  }
}

void CNativeWindow::PointerAt(const QPointF& pos, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers mods) {
  // The cursor code is told the window first, then WM_SETCURSOR goes out before WM_MOUSEMOVE. The
  // answer to WM_SETCURSOR is not used here.
  SetCursorWindow(this);
  // The cast to HWND must come before the one to an integer: HWND__ is the second base class, so
  // its address differs from that of the QWindow, and FromHandle compares HWND addresses.
  Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(static_cast<HWND>(this)),
       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Send(WM_MOUSEMOVE, MouseFlagsOf(buttons, mods), PointParam(ToDevice(pos)));
}

POINT CNativeWindow::ToDevice(const QPointF& pos) const {
  const qreal dpr = devicePixelRatio();
  return POINT{static_cast<LONG>(std::lround(pos.x() * dpr)),
               static_cast<LONG>(std::lround(pos.y() * dpr))};
}

// ---------------------------------------------------------------------------------------------
// [registry]

namespace {

// Windows of ours that exist now, oldest first.
std::vector<CWnd*>& LiveWindows() {
  // AttachHandle appends and DestroyWindow erases, so both change the vector that callers hold by
  // reference. Code that sends messages while walking it needs a copy or a fresh search, since
  // handlers can create and destroy windows.
  static std::vector<CWnd*> windows;
  return windows;
}

// Null for a null handle and for handles of another kind, such as those of windows attached
// through AttachHandle without a CNativeWindow.
CNativeWindow* NativeOf(HWND hWnd) { return dynamic_cast<CNativeWindow*>(hWnd); }

// WM_ACTIVATEAPP goes to every top-level window when the application gains or loses activation.
void WatchApplicationState() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  static bool active = false;
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                   [](Qt::ApplicationState state) {
                     const bool now = state == Qt::ApplicationActive;
                     // The state starts as inactive, so moves between the various inactive states
                     // send nothing.
                     if (now == active) return;
                     active = now;
                     // Walks a copy because handlers may change the list. Each pointer is looked
                     // up in the current list before it is used, as an earlier handler may have
                     // deleted that window. Windows created meanwhile are not in the copy and get
                     // no message in this round.
                     const std::vector<CWnd*> windows = LiveWindows();
                     for (CWnd* w : windows) {
                       const auto& live = LiveWindows();
                       if (std::find(live.begin(), live.end(), w) == live.end()) continue;
                       if (w->GetStyle() & WS_CHILD) continue;
                       w->WindowProc(WM_ACTIVATEAPP, now ? TRUE : FALSE, 0);
                     }
                   });
}

// Our windows render with the device's OpenGL 3.3 core context, so the X window must carry a
// matching visual: depth buffer, no alpha (an alpha channel would make the window translucent).
QSurfaceFormat WindowFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setAlphaBufferSize(0);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(1);
  return format;
}

}  // namespace

HWND HWndFromNativeId(unsigned long id) {
  // Must come first: GetNativeId returns 0 for a window without an X id, and such a window would
  // otherwise match.
  if (id == 0) return nullptr;
  // Our own windows are tried first, so that an id of this process does not end up with a foreign
  // handle.
  for (CWnd* w : LiveWindows())
    if (w->GetNativeId() == id) return w->m_hWnd;
  return ForeignHandleFromId(id);
}

// The wrapper is not entered in LiveWindows, and m_bForeign makes IsOwnWindow false, so neither
// DestroyWindow nor the destructor touches the other program's window. The caller takes over the
// new object.
CWnd* MakeForeignWrapper(HWND hWnd) {
  auto* wrapper = new CWnd;
  wrapper->m_hWnd = hWnd;
  wrapper->m_bForeign = true;
  return wrapper;
}

// ---------------------------------------------------------------------------------------------
// [CWnd]

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // During destruction the virtual calls resolve to CWnd's versions. Its PostNcDestroy does
  // nothing, so an auto-deleting window is not deleted a second time.
  if (IsOwnWindow()) DestroyWindow();
}

bool CWnd::IsOwnWindow() const { return m_hWnd && !m_bForeign; }

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  for (CWnd* w : LiveWindows())
    if (w->m_hWnd == hWnd) return w;
  // A handle that is not in the live list is taken for a foreign one.
  return ForeignWrapper(hWnd);
}

void CWnd::AttachHandle(HWND hWnd, HWND hWndParent) {
  static unsigned serial = 0;
  m_hWnd = hWnd;
  m_hWndParent = hWndParent;
  // Each attachment gets a new number, starting at 1, so two windows whose objects occupied the
  // same address can be told apart by PostMessage.
  m_nSerial = ++serial;
  LiveWindows().push_back(this);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT, void* lpParam) {
  return CreateNative(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect,
                      pParentWnd ? pParentWnd->m_hWnd : nullptr, lpParam);
}

BOOL CWnd::CreateNative(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, HWND hWndParent, void* lpParam) {
  // An object holds one window at a time; it can be created again after DestroyWindow has cleared
  // the handle.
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

  auto* native = new CNativeWindow(this);
  // Surface type and format have to be set before create(), which picks the X visual from them.
  native->setSurfaceType(QSurface::OpenGLSurface);
  native->setFormat(WindowFormat());
  if (child)
    native->setParent(parentWindow);
  else
    native->setFlags(Qt::Window | Qt::FramelessWindowHint);
  if (lpszWindowName) native->setTitle(QString::fromUtf8(lpszWindowName));
  if (HCURSOR cursor = ClassCursor(lpszClassName))
    native->setCursor(QCursor(static_cast<Qt::CursorShape>(cursor->nShape)));
  const qreal dpr = native->devicePixelRatio();
  // The rectangle comes in device pixels and Qt wants logical ones: left 300 and right 1500 at a
  // ratio of 1.5 give x 200 and width 800.
  native->setGeometry(QRect(QPoint(std::lround(rect.left / dpr), std::lround(rect.top / dpr)),
                            QSize(std::lround((rect.right - rect.left) / dpr),
                                  std::lround((rect.bottom - rect.top) / dpr))));
  // The native window exists before WM_CREATE, so OnCreate can make a device for it.
  native->create();

  // Style and handle are in place before WM_CREATE, so OnCreate can already use GetStyle,
  // SetTimer, PostMessage and FromHandle.
  m_dwStyle = dwStyle;
  AttachHandle(native, hWndParent);
  if (child && IsForeignHandle(hWndParent)) FollowForeignParent(this, hWndParent);

  // The fields are filled by position, so cy comes before cx and y before x, as in the struct. It
  // lives on this stack frame and borrows the caller's strings: OnCreate must copy what it wants
  // to keep.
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
  // Showing waits until OnCreate has succeeded, so a window that fails to set itself up never
  // appears. Only a top-level window asks for activation.
  if (dwStyle & WS_VISIBLE) {
    native->setVisible(true);
    if (!child) native->requestActivate();
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  // The flag stops a second run when a handler calls DestroyWindow again during the teardown; the
  // inner call returns FALSE.
  if (!IsOwnWindow() || m_bDestroying) return FALSE;
  m_bDestroying = true;
  StopFollowing(this);
  // Sent while the handle, the timers and the children still exist, so OnDestroy can use them.
  WindowProc(WM_DESTROY, 0, 0);

  // Child windows go after their parent's WM_DESTROY and before its native window.
  for (;;) {
    // Searched from the start on each turn, because destroying a child erases it from the list and
    // invalidates iterators. The children must go first: their QWindows belong to the parent's,
    // and Qt would delete them along with it, behind their CWnds.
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
    // Detached before destroy(), so events that Qt raises during the teardown send no messages to
    // the CWnd.
    native->m_pOwner = nullptr;
    native->destroy();
    // Inside one of the window's own events Qt still uses it after we return; delete it later.
    if (native->m_nDispatchDepth > 0)
      native->deleteLater();
    else
      delete native;
  } else {
    DestroyHandle();
  }

  // Cleared before PostNcDestroy: if that deletes the object, the destructor finds no window and
  // does not start the teardown again. Leaving the live list also makes queued messages for this
  // window drop.
  m_hWnd = nullptr;
  m_hWndParent = nullptr;
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_bDestroying = false;

  // Done before PostNcDestroy, after which this object may be gone. Clearing m_pMainWnd keeps the
  // application from holding a pointer to it.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  PostNcDestroy();  // may delete this
  return TRUE;
}

// TRUE means only that the message was queued. A pointer in lParam must stay valid until the event
// loop delivers it.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsOwnWindow() || !qGuiApp) return FALSE;
  // Queued on the application object, so the call never runs inside the window's own event;
  // it is dropped when the window is gone by then.
  CWnd* self = this;
  const unsigned serial = m_nSerial;
  QMetaObject::invokeMethod(
      qGuiApp,
      [self, serial, message, wParam, lParam] {
        const auto& live = LiveWindows();
        // The address is looked up first, so self is read only if it is a live window. The serial
        // then rules out a newer window at the same address: a message queued for serial 3 is
        // dropped if the object there now has 4.
        if (std::find(live.begin(), live.end(), self) != live.end() && self->m_nSerial == serial)
          self->WindowProc(message, wParam, lParam);
      },
      Qt::QueuedConnection);
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A foreign wrapper has a handle too, so the message runs through its own CWnd handlers; nothing
  // is sent to the other program.
  if (!m_hWnd) return 0;
  return WindowProc(message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
  CNativeWindow* native = NativeOf(m_hWnd);
  // Id 0 is refused because 0 is the failure result. Windows without a CNativeWindow have no timer
  // table and fail as well.
  if (!native || lpfnTimer || nIDEvent == 0) return 0;
  return native->m_timers.Set(native, nIDEvent, nElapse) ? nIDEvent : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  CNativeWindow* native = NativeOf(m_hWnd);
  return native && native->m_timers.Kill(native, nIDEvent) ? TRUE : FALSE;
}

void CWnd::GetClientRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{0, 0, 0, 0};
  if (m_bForeign) {
    int width = 0, height = 0;
    // If the query fails, the rectangle stays all zero.
    if (QueryWindowSize(ForeignId(m_hWnd), &width, &height)) *lpRect = RECT{0, 0, width, height};
    return;
  }
  if (QWindow* window = m_hWnd ? m_hWnd->SurfaceWindow() : nullptr) {
    const QSize size = window->size() * window->devicePixelRatio();
    *lpRect = RECT{0, 0, size.width(), size.height()};
  }
}

void CWnd::GetWindowRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{0, 0, 0, 0};
  QWindow* window = GetNativeWindow();
  if (!window) return;
  // The edges are rounded, not the width, so windows that touch share the same device coordinate.
  // At a ratio of 1.5, x 101 and width 101 give left 152 (from 151.5) and right 303, a width of
  // 151.
  const qreal dpr = window->devicePixelRatio();
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const QSize size = window->size();
  *lpRect = RECT{static_cast<LONG>(std::lround(origin.x() * dpr)),
                 static_cast<LONG>(std::lround(origin.y() * dpr)),
                 static_cast<LONG>(std::lround((origin.x() + size.width()) * dpr)),
                 static_cast<LONG>(std::lround((origin.y() + size.height()) * dpr))};
}

// Shifts the rectangle by the window's origin in device pixels: with the origin at logical x 200
// and a ratio of 1.5, a left edge of 350 becomes 50. Without a window the rectangle is left as it
// was.
void CWnd::ScreenToClient(RECT* lpRect) const {
  QWindow* window = GetNativeWindow();
  if (!lpRect || !window) return;
  const qreal dpr = window->devicePixelRatio();
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const LONG dx = static_cast<LONG>(std::lround(origin.x() * dpr));
  const LONG dy = static_cast<LONG>(std::lround(origin.y() * dpr));
  lpRect->left -= dx;
  lpRect->right -= dx;
  lpRect->top -= dy;
  lpRect->bottom -= dy;
}

// Takes device pixels, relative to the parent for a child window. It sends no WM_SIZE itself; that
// follows from Qt's resize event if the size changed. Foreign windows are refused, and the repaint
// argument is ignored.
BOOL CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
  CNativeWindow* native = NativeOf(m_hWnd);
  if (!native) return FALSE;
  const qreal dpr = native->devicePixelRatio();
  native->setGeometry(QRect(std::lround(x / dpr), std::lround(y / dpr), std::lround(nWidth / dpr),
                            std::lround(nHeight / dpr)));
  return TRUE;
}

QWindow* CWnd::GetNativeWindow() const {
  if (m_bForeign) return ForeignQWindow(m_hWnd);
  return m_hWnd ? m_hWnd->SurfaceWindow() : nullptr;
}

unsigned long CWnd::GetNativeId() const {
  if (m_bForeign) return ForeignId(m_hWnd);
  QWindow* window = GetNativeWindow();
  // The handle() test matters because winId() would create the native window if there were none; a
  // mere query must not do that.
  return window && window->handle() ? static_cast<unsigned long>(window->winId()) : 0;
}

// Unpacks wParam and lParam in the layout that CNativeWindow packed them and calls the handler.
// Messages without a case return 0, so a subclass with messages of its own overrides this and
// passes the rest on.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SYSKEYDOWN:
      OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE: {
      // These macros read signed halves, so positions left of or above the window stay negative,
      // where LOWORD would turn -5 into 65531.
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const UINT flags = static_cast<UINT>(wParam);
      if (message == WM_LBUTTONDOWN) OnLButtonDown(flags, pt);
      if (message == WM_MBUTTONDOWN) OnMButtonDown(flags, pt);
      if (message == WM_RBUTTONDOWN) OnRButtonDown(flags, pt);
      if (message == WM_MOUSEMOVE) OnMouseMove(flags, pt);
      return 0;
    }
    case WM_SYSCOMMAND:
      OnSysCommand(static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_ACTIVATE:
      // A null lParam gives a null other window. SetActive fills only the low word of wParam, so
      // bMinimized is 0 for its messages.
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
      return 0;
    case WM_NCACTIVATE:
      return OnNcActivate(static_cast<BOOL>(wParam));
    case WM_SETCURSOR:
      return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam),
                         HIWORD(lParam));
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// [handlers]

int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() {}
void CWnd::PostNcDestroy() {}
// This is where closing ends by default; an override that does not call it or DestroyWindow keeps
// the window open.
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnSysKeyDown(UINT nChar, UINT, UINT nFlags) {
  // Alt+F4 closes in steps: SC_CLOSE to OnSysCommand, WM_CLOSE to OnClose, then DestroyWindow. An
  // override at any step can stop it. The window may be gone, and the object deleted, when this
  // call returns.
  if (nChar == VK_F4 && (nFlags & KF_ALTDOWN)) SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}
void CWnd::OnLButtonDown(UINT, POINT) {}
void CWnd::OnMButtonDown(UINT, POINT) {}
void CWnd::OnRButtonDown(UINT, POINT) {}
void CWnd::OnMouseMove(UINT, POINT) {}
void CWnd::OnSysCommand(UINT nID, LPARAM) {
  // Windows keeps the low four bits of a system command for itself, so they are masked off: 0xF063
  // still counts as SC_CLOSE, 0xF060.
  if ((nID & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {}
void CWnd::OnActivateApp(BOOL, DWORD) {}
BOOL CWnd::OnNcActivate(BOOL) { return TRUE; }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
