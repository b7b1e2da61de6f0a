// The requests to the window manager that clients send to the root window, heard as a host that
// watches the root hears them (xsecurelock selects StructureNotify there), on a connection of its
// own. Depends on Xlib.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class RootRequests {
 public:
  // Listens from now on; Listening() is false when the display cannot be opened.
  explicit RootRequests(const std::string& display);
  ~RootRequests();
  RootRequests(const RootRequests&) = delete;
  RootRequests& operator=(const RootRequests&) = delete;

  bool Listening() const;
  // What has been sent since the last call: "_NET_WM_STATE 0x…" for a client message (its type
  // and window), "withdrawn 0x…" for a synthetic UnmapNotify.
  std::vector<std::string> Heard();

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace e2e
