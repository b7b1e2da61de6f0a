// Waiting on a condition with a timeout, by polling: e2e tests never rely on fixed sleeps alone.
// Depends on the standard library only.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace e2e {

using std::chrono::milliseconds;

// Polls until condition() is true or the timeout passes; returns the last result.
inline bool WaitFor(const std::function<bool()>& condition, milliseconds timeout,
                    milliseconds interval = milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace e2e
