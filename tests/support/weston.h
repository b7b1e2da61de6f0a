// A Wayland session for a test: Debian's weston drawn with pixman (so it can take screenshots),
// with XWayland, its socket in a runtime folder the test gives, stopped with the object. On its
// headless backend it has no seat at all; on an X server (its X11 backend, a window of the
// output's size at the corner) it has that server's keyboard and pointer, so XTest input there
// reaches weston's clients. Depends on POSIX only.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace e2e {

class WestonServer {
 public:
  // Null (with the reason) when weston or XWayland is not installed or does not come up.
  // runtimeDir (mode 0700) holds the Wayland socket; clients need it as XDG_RUNTIME_DIR. onX
  // names the X server for the X11 backend; empty, the headless backend.
  static std::unique_ptr<WestonServer> Start(int width, int height, const std::string& runtimeDir,
                                             std::string* why = nullptr,
                                             const std::string& onX = {});
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  // XWayland's ":N", for DISPLAY (XWayland starts at the first X client).
  const std::string& DisplayName() const { return m_display; }
  // The Wayland socket's name, for WAYLAND_DISPLAY.
  const std::string& WaylandDisplay() const { return m_socket; }
  const std::string& RuntimeDir() const { return m_runtime; }
  // What the compositor shows now, as a PNG file written into dir; empty when it fails.
  std::string Screenshot(const std::string& dir) const;

 private:
  WestonServer() = default;
  pid_t m_pid = -1;
  std::string m_display;
  std::string m_socket;
  std::string m_runtime;
  std::string m_log;
};

}  // namespace e2e
