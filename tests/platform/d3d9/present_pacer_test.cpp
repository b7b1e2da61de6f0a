// The paced Present's deadlines: a steady grid one period apart that neither drifts with each
// frame's cost nor bursts to catch up after a stall.
#include "platform/d3d9/gl/present_pacer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qrx::gl {
namespace {

using Clock = PresentPacer::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kPeriod(10);

// Frames ready at the given offsets (ms from the first); returns when each is shown (ms).
std::vector<long> ShownAt(const std::vector<long>& readyMs) {
  PresentPacer pacer;
  const Clock::time_point t0{};
  std::vector<long> shown;
  for (long ready : readyMs) {
    const Clock::time_point at = pacer.ShowAt(t0 + milliseconds(ready), kPeriod);
    shown.push_back(static_cast<long>(std::chrono::duration_cast<milliseconds>(at - t0).count()));
  }
  return shown;
}

TEST(PresentPacer, FramesLeaveOnTheGridWhateverTheyCost) {
  struct Case {
    const char* name;
    std::vector<long> ready;
    std::vector<long> shown;
  };
  const Case cases[] = {
      // Cheap frames, each ready soon after the last was shown: one per period, no drift from
      // the time each took.
      {"early frames wait for their deadline", {0, 1, 13, 21, 31}, {0, 10, 20, 30, 40}},
      // A frame a little late goes at once; the grid stays, so the next is due on time.
      {"a late frame keeps the grid", {0, 10, 24, 31, 41}, {0, 10, 24, 31, 41}},
      {"after a late frame the next waits for the grid", {0, 10, 24, 26}, {0, 10, 24, 30}},
      // A stall longer than a period starts a new grid: no run of frames shown back to back.
      {"a stall starts a new grid", {0, 10, 55, 56, 57}, {0, 10, 55, 65, 75}},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownAt(c.ready), c.shown) << c.name;
}

TEST(PresentPacer, RefreshPeriodFallsBackToSixtyHertz) {
  using std::chrono::duration;
  const struct {
    double hz;
    double periodMs;
  } cases[] = {
      {60.0, 1000.0 / 60},
      {75.0, 1000.0 / 75},
      {144.0, 1000.0 / 144},
      // No rate (Xvfb reports 0) or one no display has: 60 Hz.
      {0.0, 1000.0 / 60},
      {-1.0, 1000.0 / 60},
      {0.5, 1000.0 / 60},
      {std::numeric_limits<double>::quiet_NaN(), 1000.0 / 60},
      {std::numeric_limits<double>::infinity(), 1000.0 / 60},
  };
  for (const auto& c : cases) {
    const double ms = duration<double, std::milli>(PresentPacer::RefreshPeriod(c.hz)).count();
    EXPECT_NEAR(ms, c.periodMs, 1e-6) << c.hz << " Hz";
  }
}

}  // namespace
}  // namespace qrx::gl
