/*
 * Brings up one private X display and the QApplication on it at the first request, then lets tests
 * turn the event loop by hand, since nothing here calls exec().
 */
#include "gui_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <thread>

#include "platform/d3d9/window_format.h"
#include "platform/framework/window_surface.h"
#include "tests/support/display.h"

namespace fwtest {

namespace {
e2e::PrivateDisplay g_display;
QApplication* g_app = nullptr;
std::string g_failure;
}  // namespace

bool StartGui(std::string* why) {
  if (g_app) return true;
  // A failed start is remembered in g_failure, so later tests get the same reason at once without
  // a second try.
  if (!g_failure.empty() || !g_display.Start({1280, 1024}, &g_failure)) {
    *why = g_failure;
    return false;
  }
  g_display.UseForThisProcess();
  // QApplication keeps references to argc and argv, so they must outlive it.
  static int argc = 1;
  static char arg0[] = "framework_tests";
  static char* argv[] = {arg0, nullptr};
  // The windows are the device's, as in the program.
  SetWindowSurface({qrx::d3d9::DeviceWindowFormat(), &qrx::d3d9::DeviceWindowVisual});
  // Lives until the process ends; the server goes with the process too.
  g_app = new QApplication(argc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);
  return true;
}

e2e::XClient& X() { return g_display.X(); }

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() >= timeout.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents() alone may leave deleteLater() objects waiting when no outer loop runs, so
    // they are flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace fwtest
