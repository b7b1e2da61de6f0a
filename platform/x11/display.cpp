/*
 * Reaches the X server through the connection Qt already holds and tells whether that server is
 * XWayland. The root and the XWayland test both start from the connection and give 0 or false
 * without one. The test makes blocking round trips on each call, as no answer is stored.
 */
#include "platform/x11/display.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace qrx::x11 {

xcb_connection_t* Connection() {
  if (qGuiApp == nullptr) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

std::uint32_t Root() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return 0;
  // The setup belongs to the connection and must not be freed. The first screen is taken; rem is 0
  // if there is none.
  const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem > 0 ? it.data->root : 0;
}

namespace {

constexpr char kXWayland[] = "XWAYLAND";

bool HasXWaylandExtension(xcb_connection_t* c) {
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
      c, xcb_query_extension(c, sizeof kXWayland - 1, kXWayland), nullptr);
  // No reply counts as no extension.
  const bool present = reply != nullptr && reply->present;
  std::free(reply);
  return present;
}

// XWayland before 23.1 has no extension of its own, but names its outputs XWAYLAND0, XWAYLAND1...
bool HasXWaylandOutput(xcb_connection_t* c, xcb_window_t root) {
  // This data is cached by xcb and must not be freed, unlike the replies below.
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  if (ext == nullptr || !ext->present) return false;
  xcb_randr_get_screen_resources_current_reply_t* resources =
      xcb_randr_get_screen_resources_current_reply(
          c, xcb_randr_get_screen_resources_current(c, root), nullptr);
  if (resources == nullptr) return false;
  bool found = false;
  if (xcb_randr_get_screen_resources_current_outputs_length(resources) > 0) {
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
    xcb_randr_get_output_info_reply_t* info = xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, output, resources->config_timestamp), nullptr);
    if (info != nullptr) {
      const int length = xcb_randr_get_output_info_name_length(info);
      // X names carry no terminating zero, so the length is checked before the bytes. Only the
      // prefix is compared: XWAYLAND0 matches on its first eight.
      found =
          length >= static_cast<int>(sizeof kXWayland - 1) &&
          std::memcmp(xcb_randr_get_output_info_name(info), kXWayland, sizeof kXWayland - 1) == 0;
    }
    std::free(info);
  }
  std::free(resources);
  return found;
}

}  // namespace

bool IsXWayland() {
  xcb_connection_t* c = Connection();
  return c != nullptr && (HasXWaylandExtension(c) || HasXWaylandOutput(c, Root()));
}

}  // namespace qrx::x11
