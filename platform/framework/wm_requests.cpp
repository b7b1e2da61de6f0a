/*
 * Defines the process's own xcb_send_event, which drops client messages and unmap notices sent to
 * a root window about windows inside a host, and forwards the rest to the next definition. A
 * counter covers the time while such a window is being made; a small table of ids covers its life
 * after that. Both are atomic, so sending threads read them without a lock.
 */
#include "wm_requests.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "platform/framework/toolkit_workarounds.h"

namespace {

using SendEventFn = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t,
                                          const char*);

SendEventFn Libxcb() {
  static const auto fn = reinterpret_cast<SendEventFn>(dlsym(RTLD_NEXT, "xcb_send_event"));
  return fn;
}

// Written by the GUI thread, which makes and destroys the windows; read by whichever thread sends.
std::atomic<int> g_making{0};
// XCB_NONE marks a free slot. With all eight taken, a further window is not noted.
std::array<std::atomic<xcb_window_t>, 8> g_inHost{};

bool IsInHost(xcb_window_t window) {
  if (window == XCB_NONE) return false;
  for (const auto& entry : g_inHost)
    if (entry.load(std::memory_order_relaxed) == window) return true;
  return false;
}

bool IsRoot(xcb_connection_t* c, xcb_window_t window) {
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0;
       xcb_screen_next(&it))
    if (it.data->root == window) return true;
  return false;
}

// The window a request to the window manager is about: a client message's, or an unmapped
// window's (the ICCCM withdrawal); none for other events.
xcb_window_t SubjectOf(const char* event) {
  xcb_window_t window = XCB_NONE;
  // The top bit only marks an event as sent by a client, so it is masked off before the type is
  // compared.
  switch (event[0] & 0x7F) {
    case XCB_CLIENT_MESSAGE:
      std::memcpy(&window, event + offsetof(xcb_client_message_event_t, window), sizeof window);
      break;
    case XCB_UNMAP_NOTIFY:
      std::memcpy(&window, event + offsetof(xcb_unmap_notify_event_t, window), sizeof window);
      break;
    default:
      break;
  }
  return window;
}

}  // namespace

CMakingWindowInHost::CMakingWindowInHost() { ++g_making; }
CMakingWindowInHost::~CMakingWindowInHost() { --g_making; }

void NoteWindowInHost(std::uint32_t window) {
  if (IsInHost(window)) return;
  for (auto& entry : g_inHost) {
    xcb_window_t none = XCB_NONE;
    if (entry.compare_exchange_strong(none, window)) return;
  }
}

void ForgetWindowInHost(std::uint32_t window) {
  for (auto& entry : g_inHost) {
    // Set anew for each slot, because a failed exchange overwrites it with the slot's content.
    xcb_window_t expected = window;
    entry.compare_exchange_strong(expected, XCB_NONE);
  }
}

extern "C" xcb_void_cookie_t xcb_send_event(xcb_connection_t* c, uint8_t propagate,
                                            xcb_window_t destination, uint32_t event_mask,
                                            const char* event) {
  static const bool on = qrx::WorkaroundOn(kQtWmRequestsInHost);
  if (on && c != nullptr && event != nullptr && IsRoot(c, destination)) {
    const xcb_window_t subject = SubjectOf(event);
    // While a window is being made its id may not be in the table yet, so any subject counts then.
    // Sequence 0 is returned because no request was issued.
    if (subject != XCB_NONE && (g_making > 0 || IsInHost(subject))) return xcb_void_cookie_t{0};
  }
  const SendEventFn libxcb = Libxcb();
  return libxcb != nullptr ? libxcb(c, propagate, destination, event_mask, event)
                           : xcb_void_cookie_t{0};
}

bool SendEventStandInKept() {
  // The default lookup follows the global symbol order, so it gives this function's address only
  // if the definition is exported and comes first.
  return dlsym(RTLD_DEFAULT, "xcb_send_event") == reinterpret_cast<void*>(&xcb_send_event);
}
