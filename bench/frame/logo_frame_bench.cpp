// The saver's own frame, with no window and no X server: the real logo at 1920x1080 drawn
// through the OpenGL device offscreen (EGL), CPU per frame (all threads, and the calling thread
// alone) in the opening, with a desktop picture behind it, and in the running clock. What the
// swap and the X server add is the peer benchmark's to measure.
//
// Usage: logo_frame_bench [--window] [FRAMES] [WIDTHxHEIGHT] [RUNNING_FRAMES]
//   (300 frames a phase, 1920x1080; RUNNING_FRAMES, FRAMES unless given, for the running clock:
//   3750 is a whole minute at 60 frames a second, the rings' spin at its full minute included)
//
// --window draws into a window of that size on $DISPLAY instead, with the visual the saver gives
// its windows: the window's own depth buffer and the swap to the X server are then part of each
// frame. --window=qt lets Qt choose the visual (24 depth and 8 stencil bits), for comparison.
//
// Under callgrind each phase's frames are counted on their own, independent of the machine's
// load (LP_NUM_THREADS=0 keeps llvmpipe's work on the counted thread):
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no logo_frame_bench 30
// writes one profile per phase (callgrind.out.PID.1 the opening, .2 the running clock).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "Saver/MyScript.h"
#include "bench_scene.h"
#include "platform/framework/systime.h"

namespace {

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Draws frames, each stepMs of clock later than the last, and reads the last one back (which
// waits for the renderer's threads). Prints CPU per frame.
void Measure(const char* phase, CScene& scene, int frames, DWORD stepMs, UINT width, UINT height) {
  IDirect3DSurface9* surface = nullptr;
  scene.m_pDevice->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                               &surface, nullptr);
  const double cpu0 = ProcessCpuMs(), thread0 = ThreadCpuMs();
  const auto wall0 = std::chrono::steady_clock::now();
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < frames; ++i) {
    AdvanceFakeClock(stepMs);
    scene.Render();
  }
  // Each Present flushes, so with llvmpipe drawing on this thread the frames are done here.
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(phase);
  if (surface) scene.m_pDevice->GetBackBufferData(surface);
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  const double cpu = ProcessCpuMs() - cpu0, thread = ThreadCpuMs() - thread0;
  std::printf("%-8s %4d frames: CPU %6.2f ms/frame (calling thread %5.2f), wall %6.2f ms/frame\n",
              phase, frames, cpu / frames, thread / frames, wall / frames);
  if (surface) surface->Release();
}

}  // namespace

int main(int argc, char** argv) {
  const BenchTarget target = TakeTarget(&argc, &argv);
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  UINT width = 1920, height = 1080;
  if (argc > 2 && std::sscanf(argv[2], "%ux%u", &width, &height) != 2) {
    std::fprintf(stderr,
                 "usage: logo_frame_bench [--window[=qt]] [FRAMES] [WIDTHxHEIGHT] "
                 "[RUNNING_FRAMES]\n");
    return 2;
  }
  const int running = argc > 3 ? std::max(1, std::atoi(argv[3])) : frames;
  BenchScene bench(target, width, height, argv[0]);
  if (!bench.Ready()) return 1;
  CScene& scene = bench.Scene();
  std::printf("the logo at %ux%u, %s\n", width, height,
              bench.OnWindow() ? "in a window" : "offscreen");
  // The first frames build the shader variants; the opening then runs its ten seconds through
  // `frames` frames, and the clock after it at 60 frames a second.
  scene.Render();
  Measure("opening", scene, frames, 9900 / static_cast<DWORD>(frames), width, height);
  AdvanceFakeClock(1500);
  scene.Render();
  Measure("running", scene, running, 16, width, height);
  return 0;
}
