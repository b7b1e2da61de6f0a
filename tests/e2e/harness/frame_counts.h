// The frames a run of the program makes, counted by a library preloaded into it
// (tests/support/frame_allocations_preload.cpp) over a stretch of them: how many, over how long,
// and the heap allocations they made, on the drawing thread outside the OpenGL driver and inside
// it, and on other threads. Depends on the harness.
#pragma once

#include <string>

#include "tests/support/process.h"
#include "tests/support/timeouts.h"

namespace e2e {

struct FrameCounts {
  long frames = 0;
  long ms = 0;  // how long the stretch lasted
  long program = 0;
  long driver = 0;
  long otherThreads = 0;
  std::string stacks;  // where the program's first allocations were made

  double PerSecond() const { return ms > 0 ? 1000.0 * double(frames) / double(ms) : 0.0; }
};

// Has the program count its frames from `from` to `to` after its first frame, into report.
void CountFrames(ProcessOptions* options, const std::string& report, milliseconds from,
                 milliseconds to);
// The counts once the stretch is over; false until then.
bool ReadFrameCounts(const std::string& report, FrameCounts* counts);

}  // namespace e2e
