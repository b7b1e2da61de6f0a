// Tests that need windows share one private Xvfb and one QApplication per test process.
// Depends on the test support library (tests/support: Xvfb, X client) and Qt Widgets.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/xclient.h"

namespace fwtest {

// Starts Xvfb (1280 x 1024) and the QApplication on it the first time; false with the reason
// when Xvfb is missing.
bool StartGui(std::string* why);
// The test's own X connection to that server.
e2e::XClient& X();
// Runs Qt's event loop until condition() holds or the timeout passes; returns condition().
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
// Runs the event loop for a while (to show that something does NOT happen).
void PumpFor(std::chrono::milliseconds duration);

}  // namespace fwtest

// Skips the test, saying why, when no X server can be started.
#define REQUIRE_GUI()                                                     \
  do {                                                                    \
    std::string why_;                                                     \
    if (!fwtest::StartGui(&why_)) GTEST_SKIP() << "needs Xvfb: " << why_; \
  } while (0)
