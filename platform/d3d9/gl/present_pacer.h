// When a paced Present may show its frame: deadlines on a steady grid one refresh period apart,
// for displays whose swap does not wait for the refresh itself (driver workaround unpaced-swap).
// Pure timing, no GL; the device sleeps until the deadline this gives.
#pragma once

#include <chrono>
#include <cmath>

namespace qrx::gl {

class PresentPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // One refresh of a display that reports `hz`; 60 Hz where it reports none (Xvfb, some drivers
  // report 0), so frames never come faster than a common display shows them.
  static Clock::duration RefreshPeriod(double hz) {
    const double rate = hz > 1.0 && std::isfinite(hz) ? hz : 60.0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  }

  // The moment the frame ready at `now` may be shown: `now` for the first frame, the next
  // deadline when the frame is early, `now` when it is late. A frame less than a period late
  // keeps the grid (the next one has the rest of its period); one later than that starts a new
  // grid from now, so a stall is not followed by a burst of frames catching up.
  Clock::time_point ShowAt(Clock::time_point now, Clock::duration period) {
    if (!m_started || now > m_next + period) {
      m_started = true;
      m_next = now;
    }
    const Clock::time_point show = now < m_next ? m_next : now;
    m_next += period;
    return show;
  }

 private:
  bool m_started = false;
  Clock::time_point m_next{};
};

}  // namespace qrx::gl
