/*
 * Talks to the X server over the shared connection, bypassing the toolkit's window geometry.
 * Changes are queued as requests and flushed at once, with no reply awaited, while questions about
 * geometry or properties wait for the server's answer. The size watch combines both worlds: one
 * query gives its starting size, then an event filter on the application updates its fields as
 * events pass through Qt's loop.
 */
#include "platform/x11/windows.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/display.h"

namespace qrx::x11 {

// True means the request was sent; a refusal by the server is not reported here.
bool PlaceWindow(std::uint32_t window, int x, int y, int width, int height) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0 || width <= 0 || height <= 0) return false;
  // The values must stand in the order of the mask bits, lowest first: x, y, width, height. A
  // negative position survives the cast, as X takes the low 16 bits as signed: -5 becomes
  // 0xFFFFFFFB, read as 0xFFFB, again -5.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                  static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
  xcb_configure_window(c, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
  return true;
}

bool WindowRootRect(std::uint32_t window, ScreenRect* rect) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0) return false;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  // Geometry gives a position relative to the parent, so the window's own corner (0, 0) is
  // translated to the root instead.
  xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window, Root(), 0, 0), nullptr);
  const bool found = geometry != nullptr && place != nullptr;
  if (found) *rect = ScreenRect{place->dst_x, place->dst_y, geometry->width, geometry->height};
  std::free(geometry);
  std::free(place);
  return found;
}

void FillWindowWith(std::uint32_t window, std::uint32_t rgb) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0) return;
  // A 24-bit true-colour pixel is the colour itself.
  const std::uint32_t pixel = rgb & 0xFFFFFFu;
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
  // A new background alone repaints nothing. Zero width and height reach to the window's far
  // edges, so this clears all of it.
  xcb_clear_area(c, 0, window, 0, 0, 0, 0);
  xcb_flush(c);
}

std::uint32_t DesktopWindow() {
  xcb_connection_t* c = Connection();
  const xcb_window_t root = Root();
  if (c == nullptr || root == 0) return 0;
  constexpr char kVirtualRoot[] = "__SWM_VROOT";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, sizeof kVirtualRoot - 1, kVirtualRoot), nullptr);
  const xcb_atom_t vroot = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(atom);
  if (vroot == XCB_ATOM_NONE) return root;  // no program has ever named one
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (tree == nullptr) return root;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  std::vector<xcb_get_property_cookie_t> cookies;
  // Every request goes out before the first reply is read, so many windows cost about one round
  // trip instead of one each.
  for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i)
    cookies.push_back(xcb_get_property(c, 0, children[i], vroot, XCB_ATOM_WINDOW, 0, 1));
  std::free(tree);
  xcb_window_t found = 0;
  // The first valid value wins, but the loop runs on so that each reply is collected and freed.
  for (const xcb_get_property_cookie_t& cookie : cookies) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply != nullptr && found == 0 && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 4)
      std::memcpy(&found, xcb_get_property_value(reply), sizeof found);
    std::free(reply);
  }
  return found != 0 ? found : root;
}

bool KeepOnTheDesktop(std::uint32_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0) return false;
  const std::uint32_t overrideRedirect = 1;
  // Set before the restacking, which a window manager could otherwise intercept.
  xcb_change_window_attributes(c, window, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  const std::uint32_t below = XCB_STACK_MODE_BELOW;
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
  xcb_flush(c);
  return true;
}

class WindowSizeWatch::Filter final : public QAbstractNativeEventFilter {
 public:
  explicit Filter(WindowSizeWatch* watch) : m_pWatch(watch) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The mask drops the top bit, which marks events sent by another client: 0x96 becomes 0x16,
    // ConfigureNotify.
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
      auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      if (e->window == m_pWatch->m_window) m_pWatch->m_bGone = true;
      return false;
    }
    if ((event->response_type & 0x7F) == XCB_EXPOSE) {
      if (reinterpret_cast<xcb_expose_event_t*>(event)->window == m_pWatch->m_window)
        ++m_pWatch->m_nExposures;
      // False lets Qt handle the event as well.
      return false;
    }
    if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    // A parent's listener gets its own copy, with the parent in the event field; that one is
    // skipped.
    if (e->window == m_pWatch->m_window && e->event == e->window) {
      m_pWatch->m_nWidth = e->width;
      m_pWatch->m_nHeight = e->height;
      m_pWatch->m_bKnown = true;
    }
    return false;
  }

 private:
  WindowSizeWatch* m_pWatch;
};

WindowSizeWatch::WindowSizeWatch(std::uint32_t window) : m_window(window) {
  ScreenRect rect;
  if (!WindowRootRect(window, &rect)) return;
  m_nWidth = rect.width;
  m_nHeight = rect.height;
  m_bKnown = true;
  m_pFilter = new Filter(this);
  qGuiApp->installNativeEventFilter(m_pFilter);
}

WindowSizeWatch::~WindowSizeWatch() {
  if (m_pFilter == nullptr) return;
  // The application may already be gone, and then only the filter is left to free.
  if (qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(m_pFilter);
  delete m_pFilter;
}

}  // namespace qrx::x11
