// (Framework internal) Requests to the window manager, the events a client sends to the root
// window: none on behalf of a window inside another program's window. Qt asks for _NET_WM_STATE
// on every window it makes, a child too, and announces the withdrawal of every window it hides;
// a host that watches the root (xsecurelock logs each) takes them for stray requests. The
// program's own xcb_send_event, which Qt's calls reach (the framework's CMakeLists.txt exports
// it), drops those and passes every other event on to libxcb: toolkit workaround
// qt-wm-requests-in-host (toolkit_workarounds.h). Depends on nothing.
#pragma once

#include <cstdint>

// While one lives, the window Qt makes is inside another program's window.
class CMakingWindowInHost {
 public:
  CMakingWindowInHost();
  ~CMakingWindowInHost();
  CMakingWindowInHost(const CMakingWindowInHost&) = delete;
  CMakingWindowInHost& operator=(const CMakingWindowInHost&) = delete;
};

// The X window is ours and inside another program's window, until it is forgotten (after Qt has
// destroyed it). A handful at a time; more are let through.
void NoteWindowInHost(std::uint32_t window);
void ForgetWindowInHost(std::uint32_t window);
