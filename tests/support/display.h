// A private X server for tests and benchmarks: Xvfb of the size asked, split into monitors, with
// a connection of the test's own; for test programs whose own Qt windows need a display, it can
// be made this process's display. Depends on the harness's Xvfb and X client.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/xclient.h"
#include "tests/support/xvfb.h"

namespace e2e {

struct Screen {
  Screen() = default;
  Screen(int w, int h, std::vector<std::string> m = {}, std::vector<std::string> args = {})
      : width(w), height(h), monitors(std::move(m)), xvfbArgs(std::move(args)) {}

  int width = 1280;
  int height = 1024;
  // As XvfbServer::SetMonitors takes them; empty: the one screen.
  std::vector<std::string> monitors;
  // Given to Xvfb as they are (e.g. "-extension", "MIT-SHM").
  std::vector<std::string> xvfbArgs;
  bool operator==(const Screen&) const = default;
};

class PrivateDisplay {
 public:
  // False (with the reason) when Xvfb is missing, does not come up or refuses the monitors.
  // Without connect, X() is left to whoever opens connections of their own.
  bool Start(const Screen& screen, std::string* why, bool connect = true);
  // The connection first, then the server.
  void Stop();
  bool Running() const { return m_server != nullptr; }

  XvfbServer& Server() const { return *m_server; }
  XClient& X() const { return *m_x; }
  const std::string& Name() const { return m_server->DisplayName(); }
  const Screen& Shape() const { return m_screen; }
  // Points DISPLAY and Qt's platform of this process at the server: before a Q*Application.
  void UseForThisProcess() const;

 private:
  Screen m_screen;
  std::unique_ptr<XvfbServer> m_server;
  std::unique_ptr<XClient> m_x;
};

}  // namespace e2e
