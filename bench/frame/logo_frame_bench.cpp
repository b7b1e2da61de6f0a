// The saver's own frame, with no window and no X server: the real logo at 1920x1080 drawn
// through the OpenGL device offscreen (EGL), CPU per frame (all threads, and the calling thread
// alone) in the opening, with a desktop picture behind it, and in the running clock. What the
// swap and the X server add is the peer benchmark's to measure.
//
// Usage: logo_frame_bench [FRAMES] [WIDTHxHEIGHT]   (300 frames a phase, 1920x1080)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Saver/MyScript.h"
#include "Saver/Render/Scene.h"
#include "Saver/SaverApp.h"
#include "platform/d3d9/front_buffer.h"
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

// A desktop worth fading: diagonal stripes of two colours.
bool StripedDesktop(BYTE* bits, int pitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<DWORD*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) row[x] = ((x + y) / 16) % 2 ? 0xFF3465A4u : 0xFFD3D7CFu;
  }
  return true;
}

// Draws frames, each stepMs of clock later than the last, and reads the last one back (which
// waits for the renderer's threads). Prints CPU per frame.
void Measure(const char* phase, CScene& scene, int frames, DWORD stepMs, UINT width, UINT height) {
  IDirect3DSurface9* surface = nullptr;
  scene.m_pDevice->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                               &surface, nullptr);
  const double cpu0 = ProcessCpuMs(), thread0 = ThreadCpuMs();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    AdvanceFakeClock(stepMs);
    scene.Render();
  }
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
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  UINT width = 1920, height = 1080;
  if (argc > 2 && std::sscanf(argv[2], "%ux%u", &width, &height) != 2) {
    std::fprintf(stderr, "usage: logo_frame_bench [FRAMES] [WIDTHxHEIGHT]\n");
    return 2;
  }
  // The model lies beside the programs in the build's bin folder.
  std::snprintf(g_szProgramFolder, sizeof g_szProgramFolder, "%s", QRX_BIN_DIR);
  FakeClock clock{};
  clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 30, 0};
  clock.bFrozen = true;
  SetFakeClock(&clock);
  qrx::d3d9::SetFrontBufferSource(StripedDesktop);

  auto* scene = new CScene;  // large: keep it off the stack
  if (!scene->InitD3D(nullptr, width, height) || !scene->InitScene()) {
    std::fprintf(stderr, "logo_frame_bench: no device or no model\n");
    return 1;
  }
  scene->m_clrBackground = D3DCOLOR_XRGB(0x66, 0x66, 0x66);
  std::printf("the logo at %ux%u, offscreen\n", width, height);
  // The first frames build the shader variants; the opening then runs its ten seconds through
  // `frames` frames, and the clock after it at 60 frames a second.
  scene->Render();
  Measure("opening", *scene, frames, 9900 / static_cast<DWORD>(frames), width, height);
  AdvanceFakeClock(1500);
  scene->Render();
  Measure("running", *scene, frames, 16, width, height);
  scene->Cleanup();
  delete scene;
  return 0;
}
