// A private X server for a test: Xvfb on a free display number (-displayfd), -noreset so the
// root keeps what is drawn on it, stopped with the object. Depends on POSIX only.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class XvfbServer {
 public:
  // Null (with the reason in *why) when Xvfb is not installed or does not come up. extraArgs go
  // to Xvfb as they are (e.g. "-extension", "MIT-SHM" to run without shared memory).
  static std::unique_ptr<XvfbServer> Start(int width = 1920, int height = 1080,
                                           std::string* why = nullptr,
                                           const std::vector<std::string>& extraArgs = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& DisplayName() const { return m_display; }
  // The server's process, for a test that stops it (SIGSTOP) to see what waits on it.
  pid_t Pid() const { return m_pid; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Splits the screen into monitors as "xrandr --setmonitor" does, each "NAME WIDTHxHEIGHT+X+Y"
  // (a leading * on NAME marks the primary) with no output, or "NAME WIDTHxHEIGHT+X+Y screen"
  // for the monitor that takes over Xvfb's own output (and its whole-screen monitor goes, as
  // XScreenSaver's daemon needs to see one window per monitor), replacing those set before; an
  // empty list removes them. False (with the reason) when xrandr is missing or refuses.
  bool SetMonitors(const std::vector<std::string>& monitors, std::string* why = nullptr);
  // Resizes the screen as "xrandr --fb WIDTHxHEIGHT" does, up to the size it started with; an
  // output that no longer fits is switched off on the way. False (with the reason) when the
  // screen does not take the size. Width() and Height() follow.
  bool SetScreenSize(int width, int height, std::string* why = nullptr);

 private:
  XvfbServer() = default;
  pid_t m_pid = -1;
  std::string m_display;
  int m_width = 0;
  int m_height = 0;
  std::vector<std::string> m_monitors;  // names set through SetMonitors
};

// The path of an executable found on PATH; empty when there is none.
std::string FindOnPath(const char* name);

}  // namespace e2e
