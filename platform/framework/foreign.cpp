#include "foreign.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/framework/native_window.h"
#include "platform/framework/toolkit_workarounds.h"
#include "platform/framework/window_registry.h"
#include "platform/framework/wnd.h"
#include "platform/x11/windows.h"

// The framework window standing in for a foreign one (a friend of CWnd's), made once per handle.
CWnd* MakeForeignWrapper(HWND hWnd) {
  auto* wrapper = new CWnd;
  wrapper->m_hWnd = hWnd;
  wrapper->m_bForeign = true;
  return wrapper;
}

namespace {

class CForeignHandle final : public HWND__ {
 public:
  explicit CForeignHandle(xcb_window_t id) : m_id(id) {}
  // Another program's window is never rendered into.
  QWindow* SurfaceWindow() override { return nullptr; }

  xcb_window_t m_id;
  bool m_bDesktop = false;
  QWindow* m_pWindow = nullptr;
  CWnd* m_pWrapper = nullptr;
};

// Handles live as long as the process (like the ids a host hands out); held by a pointer that is
// never freed, so nothing Qt-owned is torn down after the application is gone.
std::map<unsigned long, std::unique_ptr<CForeignHandle>>& Handles() {
  static auto* handles = new std::map<unsigned long, std::unique_ptr<CForeignHandle>>;
  return *handles;
}

xcb_connection_t* Connection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

struct Follow {
  CWnd* child;
  xcb_window_t parent;
  int width;
  int height;
};

std::vector<Follow>& Follows() {
  static std::vector<Follow> follows;
  return follows;
}

// The child goes from the event loop, not from inside the event that noticed the parent gone.
void DestroyChildLater(CWnd* child) {
  QPointer<QWindow> guard(child->GetNativeWindow());
  QMetaObject::invokeMethod(
      qGuiApp,
      [guard, child] {
        if (guard) child->DestroyWindow();
      },
      Qt::QueuedConnection);
}

// X ids of our windows that X destroyed under us: errors about them are expected, not news.
std::vector<xcb_window_t>& GoneIds() {
  static std::vector<xcb_window_t> ids;
  return ids;
}

bool IsGoneId(xcb_window_t id) {
  const auto& ids = GoneIds();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Our live window inside a foreign one with this X id; null when there is none.
CNativeWindow* OwnWindowInForeign(xcb_window_t id) {
  for (CWnd* w : LiveWindows()) {
    CNativeWindow* native = NativeOf(w->m_hWnd);
    if (native && native->m_bInForeignWindow && w->GetNativeId() == id) return native;
  }
  return nullptr;
}

void ParentResized(xcb_window_t parent, int width, int height) {
  for (Follow& f : Follows()) {
    if (f.parent != parent || (f.width == width && f.height == height)) continue;
    f.width = width;
    f.height = height;
    f.child->MoveWindow(0, 0, width, height);
  }
}

void ParentGone(xcb_window_t parent) {
  auto& follows = Follows();
  for (auto it = follows.begin(); it != follows.end();) {
    if (it->parent == parent) {
      OwnWindowGone(it->child->m_hWnd);
      it = follows.erase(it);
    } else {
      ++it;
    }
  }
}

xcb_atom_t SysCommandAtom() {
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom != XCB_ATOM_NONE) return atom;
  xcb_connection_t* c = Connection();
  if (!c) return XCB_ATOM_NONE;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, sizeof kSysCommandAtomName - 1, kSysCommandAtomName), nullptr);
  if (reply) {
    atom = reply->atom;
    std::free(reply);
  }
  return atom;
}

class CX11EventFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (e->event == e->window) ParentResized(e->window, e->width, e->height);
        return false;
      }
      case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (e->event != e->window) return false;
        ParentGone(e->window);
        if (CNativeWindow* own = OwnWindowInForeign(e->window)) OwnWindowGone(own);
        return false;
      }
      case 0: {  // an error
        auto* e = reinterpret_cast<xcb_generic_error_t*>(event);
        if (e->error_code != XCB_WINDOW && e->error_code != XCB_DRAWABLE) return false;
        if (IsGoneId(e->resource_id)) return true;
        if (CNativeWindow* own = OwnWindowInForeign(e->resource_id)) {
          OwnWindowGone(own);
          return true;
        }
        return false;
      }
      case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (e->format != 32 || e->type == XCB_ATOM_NONE || e->type != SysCommandAtom())
          return false;
        if (CWnd* wnd = CWnd::FromHandle(HWndFromNativeId(e->window)))
          wnd->PostMessage(WM_SYSCOMMAND, e->data.data32[0],
                           static_cast<LPARAM>(static_cast<std::int32_t>(e->data.data32[1])));
        return true;
      }
      default:
        return false;
    }
  }
};

// X window ids have 29 bits.
constexpr unsigned long kMaxXid = 0x1FFFFFFF;

}  // namespace

bool QueryWindowSize(unsigned long id, int* pWidth, int* pHeight) {
  xcb_connection_t* c = Connection();
  if (!c || id == 0 || id > kMaxXid) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(id)), &error);
  std::free(error);
  if (!reply) return false;
  *pWidth = reply->width;
  *pHeight = reply->height;
  std::free(reply);
  return true;
}

bool IsDrawableWindow(unsigned long id) {
  xcb_connection_t* c = Connection();
  if (!c || id == 0 || id > kMaxXid) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(id)), &error);
  std::free(error);
  const bool drawable = reply && reply->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
  std::free(reply);
  return drawable;
}

HWND ForeignHandleFromId(unsigned long id) {
  auto& handles = Handles();
  if (auto it = handles.find(id); it != handles.end()) return it->second.get();
  // Geometry alone would accept a pixmap; Qt then makes no child, and drawing into that is
  // driver workaround mesa-swrast-gone-window (platform/d3d9/gl/driver_workarounds.h).
  if (!IsDrawableWindow(id)) return nullptr;
  auto handle = std::make_unique<CForeignHandle>(static_cast<xcb_window_t>(id));
  handle->m_pWrapper = MakeForeignWrapper(handle.get());
  return handles.emplace(id, std::move(handle)).first->second.get();
}

bool IsForeignHandle(HWND hWnd) { return dynamic_cast<CForeignHandle*>(hWnd) != nullptr; }

HWND GetDesktopWindow() {
  const std::uint32_t id = qrx::x11::DesktopWindow();
  auto* handle = static_cast<CForeignHandle*>(id != 0 ? ForeignHandleFromId(id) : nullptr);
  if (handle) handle->m_bDesktop = true;
  return handle;
}

bool IsDesktopHandle(HWND hWnd) {
  auto* handle = dynamic_cast<CForeignHandle*>(hWnd);
  return handle && handle->m_bDesktop;
}

unsigned long ForeignId(HWND hWnd) {
  auto* handle = dynamic_cast<CForeignHandle*>(hWnd);
  return handle ? handle->m_id : 0;
}

QWindow* ForeignQWindow(HWND hWnd) {
  auto* handle = dynamic_cast<CForeignHandle*>(hWnd);
  if (!handle) return nullptr;
  if (!handle->m_pWindow) handle->m_pWindow = QWindow::fromWinId(handle->m_id);
  return handle->m_pWindow;
}

CWnd* ForeignWrapper(HWND hWnd) {
  auto* handle = dynamic_cast<CForeignHandle*>(hWnd);
  return handle ? handle->m_pWrapper : nullptr;
}

// Qt 6.4 neither sizes a child to a foreign parent nor notices the parent change or go, so the
// parent's structure events are watched here (toolkit workaround qt-foreign-parent in
// toolkit_workarounds.h).
void FollowForeignParent(CWnd* child, HWND hWndParent) {
  static const bool on = qrx::WorkaroundOn(kQtForeignParent);
  if (!on) return;
  xcb_connection_t* c = Connection();
  const unsigned long parent = ForeignId(hWndParent);
  if (!c || !parent) return;
  // Add StructureNotify to whatever this connection already selects on the parent.
  uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  if (xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
          c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(parent)), nullptr)) {
    mask |= attrs->your_event_mask;
    std::free(attrs);
  }
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_change_window_attributes_checked(
                               c, static_cast<xcb_window_t>(parent), XCB_CW_EVENT_MASK, &mask));
  const bool selected = error == nullptr;
  std::free(error);
  // Selected first, then sized: a parent that goes or changes in between is seen either way.
  int width = 0, height = 0;
  const bool there = selected && QueryWindowSize(parent, &width, &height);
  Follows().push_back(Follow{child, static_cast<xcb_window_t>(parent), width, height});
  child->RunAtDestroy(&StopFollowing);
  if (!there) ParentGone(static_cast<xcb_window_t>(parent));
}

void OwnWindowGone(HWND hWnd) {
  CNativeWindow* native = NativeOf(hWnd);
  if (!native || native->m_bGone || !native->m_pOwner) return;
  native->MarkGone();
  GoneIds().push_back(static_cast<xcb_window_t>(native->winId()));
  DestroyChildLater(native->m_pOwner);
}

void StopFollowing(CWnd* child) {
  auto& follows = Follows();
  follows.erase(std::remove_if(follows.begin(), follows.end(),
                               [child](const Follow& f) { return f.child == child; }),
                follows.end());
}

void InstallX11EventFilter() {
  static QCoreApplication* installedOn = nullptr;
  if (installedOn == qGuiApp || !Connection()) return;
  installedOn = qGuiApp;
  static CX11EventFilter filter;
  qGuiApp->installNativeEventFilter(&filter);
}
