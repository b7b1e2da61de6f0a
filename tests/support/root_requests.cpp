/*
 * Listens on an X display's root window over its own connection and turns the synthetic events it
 * gets into text. Events queue from construction until Heard drains them, so the object must exist
 * before the client sends its requests.
 */
#include "root_requests.h"

#include <X11/Xlib.h>

#include "xclient.h"

namespace e2e {

struct RootRequests::Impl {
  ::Display* display = nullptr;
};

RootRequests::RootRequests(const std::string& display) : m(std::make_unique<Impl>()) {
  m->display = XOpenDisplay(display.c_str());
  if (m->display == nullptr) return;
  // Client messages to the window manager go with StructureNotify, ICCCM's withdrawal with
  // SubstructureNotify.
  XSelectInput(m->display, DefaultRootWindow(m->display),
               StructureNotifyMask | SubstructureNotifyMask);
  // Waits until the server has handled the selection, so nothing sent after construction is
  // missed.
  XSync(m->display, False);
}

RootRequests::~RootRequests() {
  if (m->display != nullptr) XCloseDisplay(m->display);
}

bool RootRequests::Listening() const { return m->display != nullptr; }

std::vector<std::string> RootRequests::Heard() {
  std::vector<std::string> heard;
  if (m->display == nullptr) return heard;
  // The round trip brings in events the server has already sent, so that XPending counts them.
  XSync(m->display, False);
  while (XPending(m->display) > 0) {
    XEvent e;
    XNextEvent(m->display, &e);
    // Set only on events sent with XSendEvent; this drops the server's own notices, such as an
    // ordinary unmap.
    if (!e.xany.send_event) continue;
    if (e.type == ClientMessage) {
      char* name = XGetAtomName(m->display, e.xclient.message_type);
      heard.push_back(std::string(name != nullptr ? name : "?") + " " + HexId(e.xclient.window));
      XFree(name);
    } else if (e.type == UnmapNotify) {
      heard.push_back("withdrawn " + HexId(e.xunmap.window));
    }
  }
  return heard;
}

}  // namespace e2e
