#include "host_watch.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace {

struct Pair {
  xcb_window_t host = XCB_NONE;
  xcb_window_t child = XCB_NONE;
  bool gone = false;
};

// A program has one window inside a host; a few more are room to spare.
std::array<Pair, 4> g_pairs;
xcb_connection_t* g_connection = nullptr;

xcb_connection_t* Connection() {
  if (g_connection != nullptr) return g_connection;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  g_connection = c;
  return c;
}

// StructureNotify for this connection alone; false when X has no such window.
bool SelectDestruction(xcb_connection_t* c, xcb_window_t window) {
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask));
  const bool selected = error == nullptr;
  std::free(error);
  return selected;
}

void TakeInReceivedEvents() {
  if (g_connection == nullptr) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(g_connection)) {
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
      const xcb_window_t window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
      for (Pair& p : g_pairs)
        if (p.host == window || p.child == window) p.gone = true;
    }
    std::free(event);
  }
}

Pair* PairOf(xcb_window_t child) {
  for (Pair& p : g_pairs)
    if (p.child == child && child != XCB_NONE) return &p;
  return nullptr;
}

}  // namespace

bool WatchHostAndChild(std::uint32_t host, std::uint32_t child) {
  xcb_connection_t* c = Connection();
  Pair* pair = PairOf(child);
  for (Pair& p : g_pairs)
    if (pair == nullptr && p.child == XCB_NONE) pair = &p;
  // Unwatched, the window still learns of its host's end from Qt's events.
  if (c == nullptr || pair == nullptr) return true;
  *pair = Pair{host, child, false};
  // Selected first, then known to exist: a window destroyed in between is seen either way.
  pair->gone = !SelectDestruction(c, host) || !SelectDestruction(c, child);
  return !pair->gone;
}

bool HostOrChildGone(std::uint32_t child) {
  TakeInReceivedEvents();
  const Pair* pair = PairOf(child);
  return pair != nullptr && pair->gone;
}

void StopWatching(std::uint32_t child) {
  if (Pair* pair = PairOf(child)) *pair = Pair{};
}
