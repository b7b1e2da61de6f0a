/*
 * Talks to the X server about single windows, by their ids. The free functions keep no state and
 * send their requests on the shared connection. WindowSizeWatch asks for the size once, after
 * which its Filter writes each size and the window's destruction into the watch's fields as Qt
 * dispatches the events, so its getters are as fresh as the last event handled.
 */
#include "platform/x11/windows.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>

#include "platform/x11/display.h"

namespace qrx::x11 {

// True means that the request was sent; no reply is awaited, so an error from X does not show
// here.
bool PlaceWindow(std::uint32_t window, int x, int y, int width, int height) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0 || width <= 0 || height <= 0) return false;
  // X reads the values in the order of the mask's bits: x, y, width, height. Negative positions
  // pass through the cast as two's complement.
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
  // Translating (0, 0) gives the corner inside any border. Both replies are collected before
  // either is tested, so both are freed on each path.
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
  // A new background does not repaint what is already shown, hence the clear; zero width and
  // height mean up to the window's far edges.
  xcb_clear_area(c, 0, window, 0, 0, 0, 0);
  xcb_flush(c);
}

class WindowSizeWatch::Filter final : public QAbstractNativeEventFilter {
 public:
  explicit Filter(WindowSizeWatch* watch) : m_pWatch(watch) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
      auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      // Only noted here: the last size stays readable after the window has gone.
      if (e->window == m_pWatch->m_window) m_pWatch->m_bGone = true;
      return false;
    }
    if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    // The same change can also be reported through the parent, with the parent in the event field;
    // only the window's own notice is taken.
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
  // Without a first size no filter is installed, so Known() stays false for good and the
  // destructor has nothing to undo.
  if (!WindowRootRect(window, &rect)) return;
  m_nWidth = rect.width;
  m_nHeight = rect.height;
  m_bKnown = true;
  // The filter keeps a plain pointer to this watch, so the watch must stay at its address.
  m_pFilter = new Filter(this);
  qGuiApp->installNativeEventFilter(m_pFilter);
}

WindowSizeWatch::~WindowSizeWatch() {
  if (m_pFilter == nullptr) return;
  // Removed before it is deleted, as Qt would otherwise call a freed filter.
  if (qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(m_pFilter);
  delete m_pFilter;
}

}  // namespace qrx::x11
