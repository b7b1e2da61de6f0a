/*
 * Brings up a private X server and the test's own connection to it as one unit: if the monitors or
 * the connection fail, the server is dropped too, so Running() is false after a failed start.
 */
#include "display.h"

#include <stdlib.h>

namespace e2e {

bool PrivateDisplay::Start(const Screen& screen, std::string* why, bool connect) {
  Stop();
  m_screen = screen;
  m_server = XvfbServer::Start(screen.width, screen.height, why, screen.xvfbArgs);
  if (m_server && !screen.monitors.empty() && !m_server->SetMonitors(screen.monitors, why))
    m_server.reset();
  if (m_server && connect) {
    m_x = XClient::Open(m_server->DisplayName(), why);
    if (!m_x) m_server.reset();
  }
  return m_server != nullptr;
}

void PrivateDisplay::Stop() {
  m_x.reset();
  m_server.reset();
}

void PrivateDisplay::UseForThisProcess() const {
  setenv("DISPLAY", m_server->DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace e2e
