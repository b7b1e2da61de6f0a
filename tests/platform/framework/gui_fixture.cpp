#include "gui_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/e2e/harness/xvfb.h"

namespace fwtest {

namespace {
std::unique_ptr<e2e::XvfbServer> g_server;
std::unique_ptr<e2e::XClient> g_client;
QApplication* g_app = nullptr;
std::string g_failure;
}  // namespace

bool StartGui(std::string* why) {
  if (g_app) return true;
  if (!g_failure.empty()) {
    *why = g_failure;
    return false;
  }
  g_server = e2e::XvfbServer::Start(1280, 1024, &g_failure);
  if (g_server) g_client = e2e::XClient::Open(g_server->DisplayName(), &g_failure);
  if (!g_server || !g_client) {
    *why = g_failure;
    return false;
  }
  setenv("DISPLAY", g_server->DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  static int argc = 1;
  static char arg0[] = "framework_tests";
  static char* argv[] = {arg0, nullptr};
  // Lives until the process ends; the server goes with the process too.
  g_app = new QApplication(argc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);
  return true;
}

e2e::XClient& X() { return *g_client; }

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() >= timeout.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace fwtest
