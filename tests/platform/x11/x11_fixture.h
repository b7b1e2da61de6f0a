// One private Xvfb (2560 x 1024, room for two monitors side by side) and one QGuiApplication on
// it for the whole test process, as the program has. Depends on the test support library (tests/support) and Qt Gui.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/display.h"

namespace x11test {

constexpr int kRootWidth = 2560;
constexpr int kRootHeight = 1024;

// The server and the test's own X connection; null when Xvfb could not start.
e2e::XvfbServer* Server();
e2e::XClient* X();
const std::string& WhyNoServer();

// A picture as X gives it to the program: bytes B, G, R, A.
std::uint32_t Bgra(const unsigned char* bits, int pitch, int x, int y);
// 0xRRGGBB as the program's picture holds it: opaque.
constexpr std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

}  // namespace x11test

#define REQUIRE_X()                                                                             \
  do {                                                                                          \
    if (x11test::Server() == nullptr) GTEST_SKIP() << "needs Xvfb: " << x11test::WhyNoServer(); \
  } while (0)
