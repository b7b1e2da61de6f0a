#include "tests/platform/x11/x11_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11test {

namespace {
std::unique_ptr<e2e::XvfbServer> g_server;
std::unique_ptr<e2e::XClient> g_client;
std::string g_why;
}  // namespace

e2e::XvfbServer* Server() { return g_server.get(); }
e2e::XClient* X() { return g_client.get(); }
const std::string& WhyNoServer() { return g_why; }

std::uint32_t Bgra(const unsigned char* bits, int pitch, int x, int y) {
  std::uint32_t p;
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
  g_server = e2e::XvfbServer::Start(kRootWidth, kRootHeight, &g_why, args);
  if (g_server) g_client = e2e::XClient::Open(g_server->DisplayName(), &g_why);
  if (!g_client) g_server.reset();
  std::unique_ptr<QGuiApplication> app;
  if (g_server) {
    setenv("DISPLAY", g_server->DisplayName().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const int result = RUN_ALL_TESTS();
  app.reset();
  g_client.reset();
  g_server.reset();
  return result;
}
