/*
 * Starts one X server for the process, runs the tests and shuts down in reverse order; the
 * accessors return null whenever that display is not running.
 */
#include "tests/platform/x11/x11_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11test {

namespace {
e2e::PrivateDisplay g_display;
std::string g_why;
}  // namespace

e2e::XvfbServer* Server() { return g_display.Running() ? &g_display.Server() : nullptr; }
e2e::XClient* X() { return g_display.Running() ? &g_display.X() : nullptr; }
const std::string& WhyNoServer() { return g_why; }

std::uint32_t Bgra(const unsigned char* bits, int pitch, int x, int y) {
  std::uint32_t p;
  // The copy works at any alignment; on a little-endian machine the bytes B, G, R, A read as
  // 0xAARRGGBB, the layout Opaque builds.
  std::memcpy(&p, bits + static_cast<std::ptrdiff_t>(y) * pitch + x * 4, 4);
  return p;
}

}  // namespace x11test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace x11test;
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // X11TEST_NO_SHM runs the same tests against a server without shared memory, as a remote
  // display is.
  std::vector<std::string> args;
  if (std::getenv("X11TEST_NO_SHM") != nullptr) args = {"-extension", "MIT-SHM"};
  std::unique_ptr<QGuiApplication> app;
  if (g_display.Start({kRootWidth, kRootHeight, {}, args}, &g_why)) {
    g_display.UseForThisProcess();
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const int result = RUN_ALL_TESTS();
  // The application is a client of the server, so it must go first.
  app.reset();
  g_display.Stop();
  return result;
}
