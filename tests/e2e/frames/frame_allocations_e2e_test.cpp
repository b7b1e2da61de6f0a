// The real qrxlogo's frames allocate nothing, in every mode: a counter preloaded into the program
// counts every heap allocation over a stretch of its frames (from the end of the opening into the
// running clock), by thread and, on the drawing thread, by whether the OpenGL driver made it
// inside a GL call. What the program does per frame outside the driver (its own code, Qt's event
// loop delivering the tick, the native window's checks in a host's window) must allocate nothing;
// the recording device's tests cannot see the native tick, a shader built on first use or the
// pacer. The counts per frame are printed for the benchmark notes.
#include <csignal>
#include <cstdio>
#include <string>

#include "tests/e2e/harness/frame_counts.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

// Counted from the first frame: the last two seconds of the opening and the first two of the
// running clock.
constexpr milliseconds kStretchFrom(8000);
constexpr milliseconds kStretchTo(12000);

struct Mode {
  const char* name;
  std::vector<std::string> args;  // "HOST" stands for the host window's id, "ID" for it in hex
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class FrameAllocations : public ProgramTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(FrameAllocations, FramesAllocateNothingOutsideTheDriver) {
  const Mode& mode = GetParam();
  const XWindow host = x_->CreateHostWindow(40, 30, 640, 480, 0xFF0000);
  std::vector<std::string> args = mode.args;
  for (std::string& a : args) {
    if (a == "HOST") a = std::to_string(host);
    if (a == "ID") a = HexId(host);
  }
  const std::string report = sandbox_.Root() + "/allocations";
  ProcessOptions o = Options(args);
  CountFrames(&o, report, kStretchFrom, kStretchTo);
  program_ = StartWith(o);
  ASSERT_NE(program_, nullptr);
  ASSERT_TRUE(WaitForFirstFrame(*program_)) << program_->Stderr();
  FrameCounts counts;
  ASSERT_TRUE(WaitFor([&] { return ReadFrameCounts(report, &counts); }, kStretchTo + kStart,
                      milliseconds(100)))
      << "no count came; stderr:\n"
      << program_->Stderr();
  program_->Signal(SIGTERM);
  EXPECT_TRUE(EndsWith(*program_, "signal 15", kEndLimit));

  ASSERT_GT(counts.frames, 10) << "too few frames to say anything";
  // The driver allocates on every frame: a count without them counted nothing.
  ASSERT_GT(counts.driver, counts.frames) << "the counter saw no allocation at all";
  EXPECT_EQ(counts.program, 0) << "allocations outside the driver in " << counts.frames
                               << " frames; the first of them made at:\n"
                               << counts.stacks;
  std::printf(
      "%s: %ld frames; per frame, drawing thread: %.2f outside the driver, %.1f in it; "
      "other threads: %.1f\n",
      mode.name, counts.frames, double(counts.program) / counts.frames,
      double(counts.driver) / counts.frames, double(counts.otherThreads) / counts.frames);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FrameAllocations,
                         ::testing::Values(Mode{"Saver", {"/s"}},
                                           Mode{"HostWindow", {"-window-id", "ID"}},
                                           Mode{"Preview", {"/p", "HOST"}},
                                           Mode{"HostWindowWithFps", {"-window-id", "ID", "-fps"}}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
