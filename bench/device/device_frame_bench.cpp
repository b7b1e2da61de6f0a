// CPU cost of a frame through the OpenGL device, beside a minimal raw OpenGL program doing the
// same work (clear and swap) on a window of the same size, and the device offscreen (EGL).
// Prints CPU milliseconds per frame (process CPU time, llvmpipe's threads included) and the
// wall-clock frame rate. Needs an X server for the window figures (see run.sh).
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/d3d9/d3d9.h"

namespace {

// Drawn before the clocks are read, so that first-use costs stay out of the averages.
constexpr int kWarmUpFrames = 30;

// Adds up the time of all threads, so it can advance faster than the wall clock; time spent asleep
// adds nothing.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figures {
  double cpuMsPerFrame;     // the whole process, the rasteriser's threads included
  double threadMsPerFrame;  // the calling thread alone
  double fps;
};

// frames must be positive, as all three figures divide by it or by the time it took; main sees to
// that. For example, 300 frames that use 0.6 s of CPU in 5 s of wall time give 2 ms per frame and
// 60 frames/s.
template <class Frame>
Figures Measure(int frames, Frame&& frame) {
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  const double cpu0 = CpuSeconds(), thread0 = ThreadCpuSeconds(), wall0 = WallSeconds();
  for (int i = 0; i < frames; ++i) frame();
  const double cpu = CpuSeconds() - cpu0, thread = ThreadCpuSeconds() - thread0,
               wall = WallSeconds() - wall0;
  return Figures{cpu * 1000.0 / frames, thread * 1000.0 / frames, frames / wall};
}

// The size of main's result arrays, and so the upper limit for --rounds.
constexpr int kMaxRounds = 9;

// Sorts the caller's array in place by process CPU time and returns one whole round, so its three
// figures belong together. With 3 rounds that is f[1]; with an even count such as 4 it is f[2],
// the upper of the middle two.
Figures Median(Figures* f, int n) {
  std::sort(f, f + n,
            [](const Figures& a, const Figures& b) { return a.cpuMsPerFrame < b.cpuMsPerFrame; });
  return f[n / 2];
}

void Print(const char* what, const Figures& f) {
  std::printf("%-44s %8.2f CPU ms/frame (%5.2f on the caller's thread) %7.1f frames/s\n", what,
              f.cpuMsPerFrame, f.threadMsPerFrame, f.fps);
  // Shows each finished line at once, even through a pipe, while the next measurement runs.
  std::fflush(stdout);
}

// Passes a Qt window to the device as its window handle. The pointer is borrowed: the QWindow must
// outlive this object.
struct BenchWindow final : HWND__ {
  QWindow* window;
  explicit BenchWindow(QWindow* w) : window(w) {}
  QWindow* SurfaceWindow() override { return window; }
};

void ShowFullScreen(QWindow& w) {
  // With no window manager a full-screen request leaves the window at 0x0: size it ourselves.
  w.setGeometry(QGuiApplication::primaryScreen()->geometry());
  w.show();
  // Exposure is reported through events, so they are pumped here. The loop gives up after 50
  // passes, so a window that is never exposed cannot hang the run.
  for (int i = 0; i < 50 && !w.isExposed(); ++i) {
    QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// paced: like a vsynced swap, at most one frame per refresh (sleeping out the rest), which is
// what the device does for D3DPRESENT_INTERVAL_DEFAULT where vsync is not honoured (Xvfb).
Figures RawClearSwap(int frames, bool paced) {
  QWindow w;
  w.setSurfaceType(QSurface::OpenGLSurface);
  QSurfaceFormat f;
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  f.setAlphaBufferSize(0);
  f.setSwapInterval(1);
  // Set before the window is shown, because Qt applies the format when it creates the native
  // window.
  w.setFormat(f);
  ShowFullScreen(w);
  QOpenGLContext ctx;
  ctx.setFormat(f);
  if (!ctx.create() || !ctx.makeCurrent(&w)) {
    std::fprintf(stderr, "raw: no OpenGL context\n");
    std::exit(1);
  }
  QOpenGLFunctions* gl = ctx.functions();
  const auto period = std::chrono::duration<double>(1.0 / 60.0);
  auto last = std::chrono::steady_clock::now();
  const Figures fig = Measure(frames, [&] {
    ctx.makeCurrent(&w);
    gl->glClearColor(0.4f, 0.4f, 0.4f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ctx.swapBuffers(&w);
    if (paced) {
      const auto now = std::chrono::steady_clock::now();
      // The period is about 16.7 ms, so a frame that ends 4 ms after the last one sleeps for some
      // 12.7 ms. The sleep lowers the frame rate but costs almost no CPU time.
      if (now - last < period) std::this_thread::sleep_for(period - (now - last));
      // Read again after the sleep, so that an overlong sleep is not made up for by a shorter next
      // frame.
      last = std::chrono::steady_clock::now();
    }
  });
  ctx.doneCurrent();
  return fig;
}

// The caller owns the returned device and must release it. Windowed callers pass a size of 0x0,
// which in Direct3D 9 means the window's client area; the offscreen caller has no window and must
// give a size.
IDirect3DDevice9* MakeDevice(IDirect3D9* d3d, HWND hwnd, UINT width, UINT height,
                             UINT interval = D3DPRESENT_INTERVAL_DEFAULT) {
  D3DPRESENT_PARAMETERS pp{};
  pp.PresentationInterval = interval;
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice9* dev = nullptr;
  const HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
  // Failure ends the program, so callers use the result without a check.
  if (FAILED(hr)) {
    std::fprintf(stderr, "CreateDevice failed: 0x%08X\n", static_cast<unsigned>(hr));
    std::exit(1);
  }
  return dev;
}

// The saver's frame without content: clear, an empty scene, present.
void EmptyFrame(IDirect3DDevice9* dev) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x66, 0x66, 0x66), 1.0f,
             0);
  if (SUCCEEDED(dev->BeginScene())) dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);
}

// A full-screen textured quad, as the backdrop is drawn during the opening effect.
struct Quad {
  IDirect3DTexture9* tex = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
};
Quad MakeBackdropQuad(IDirect3DDevice9* dev, UINT w, UINT h) {
  Quad q;
  // Direct3D 9 lets a default-pool texture be locked only when it is dynamic, and the fill below
  // needs the lock.
  dev->CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &q.tex, nullptr);
  D3DLOCKED_RECT lr{};
  q.tex->LockRect(0, &lr, nullptr, 0);
  for (UINT y = 0; y < h; ++y) {
    // Rows are stepped in bytes by Pitch, which may be larger than w * 4.
    auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
    // A varied pattern: x=1, y=0 gives 0xFF010203. Large coordinates carry into the top byte, and
    // the OR keeps alpha at 0xFF regardless.
    for (UINT x = 0; x < w; ++x) row[x] = 0xFF000000u | (x * 0x010203u + y * 0x030201u);
  }
  q.tex->UnlockRect(0);
  // Four vertices of eight floats, 32 bytes each, which is the stride QuadFrame sets. The corners
  // run top left, top right, bottom left, bottom right, as a strip of two triangles needs; under
  // the default identity transforms they reach the viewport's edges.
  const float v[] = {-1, 1,  0.5f, 0, 0, -1, 0, 0, 1, 1,  0.5f, 0, 0, -1, 1, 0,
                     -1, -1, 0.5f, 0, 0, -1, 0, 1, 1, -1, 0.5f, 0, 0, -1, 1, 1};
  dev->CreateVertexBuffer(sizeof v, 0, 0x112, D3DPOOL_DEFAULT, &q.vb, nullptr);
  void* p = nullptr;
  q.vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v, sizeof v);
  q.vb->Unlock();
  // Lighting is on by default and would darken a quad with no lights set. These states stay on the
  // device, so QuadFrame does not repeat them.
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  return q;
}
// With textured false the same geometry is drawn with no texture bound, so the gap between the two
// figures shows what texturing costs.
void QuadFrame(IDirect3DDevice9* dev, const Quad& q, bool textured = true) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x66, 0x66, 0x66), 1.0f,
             0);
  if (SUCCEEDED(dev->BeginScene())) {
    dev->SetTexture(0, textured ? q.tex : nullptr);
    dev->SetStreamSource(0, q.vb, 0, 32);
    dev->SetFVF(0x112);
    dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    dev->SetTexture(0, nullptr);
    dev->EndScene();
  }
  dev->Present(nullptr, nullptr, nullptr, nullptr);
}
// Call once per quad, before its device is released; the pointers are not cleared.
void Release(Quad& q) {
  q.vb->Release();
  q.tex->Release();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  int rounds = 3;
  bool offscreenOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--offscreen-only") == 0) offscreenOnly = true;
    if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::atoi(argv[i] + 9);
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  // atoi gives 0 for text that is not a number, so a bad value falls back to the default here.
  if (frames <= 0) frames = 300;
  if (rounds <= 0 || rounds > kMaxRounds) rounds = 3;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (d3d == nullptr) return 1;

  if (!offscreenOnly) {
    // Lives only for the window measurements. With --offscreen-only it is never created.
    QGuiApplication app(argc, argv);
    const QSize size = QGuiApplication::primaryScreen()->size();
    std::printf("%d frames at %dx%d (screen refresh %.0f Hz)\n", frames, size.width(),
                size.height(), QGuiApplication::primaryScreen()->refreshRate());
    // The machine is shared, so each pair is measured in alternating rounds and the median
    // round is reported.
    auto deviceEmpty = [&](UINT interval) {
      QWindow w;
      BenchWindow hwnd(&w);
      w.setGeometry(QGuiApplication::primaryScreen()->geometry());
      IDirect3DDevice9* dev = MakeDevice(d3d, &hwnd, 0, 0, interval);
      ShowFullScreen(w);
      const Figures f = Measure(frames, [&] { EmptyFrame(dev); });
      // Released while the window it presents to still exists.
      dev->Release();
      return f;
    };
    Figures raw[kMaxRounds], dev[kMaxRounds], rawPaced[kMaxRounds], devPaced[kMaxRounds];
    for (int r = 0; r < rounds; ++r) {
      // The four variants take turns within a round, so a spell of load on the machine touches
      // them all rather than one.
      raw[r] = RawClearSwap(frames, false);
      dev[r] = deviceEmpty(D3DPRESENT_INTERVAL_IMMEDIATE);
      rawPaced[r] = RawClearSwap(frames, true);
      devPaced[r] = deviceEmpty(D3DPRESENT_INTERVAL_DEFAULT);
    }
    // Unpaced: what a frame itself costs.
    const Figures rawM = Median(raw, rounds), devM = Median(dev, rounds);
    Print("raw OpenGL: clear + swap, unpaced", rawM);
    Print("device on window, INTERVAL_IMMEDIATE", devM);
    // The goal is only printed: a ratio above it does not change the exit code.
    std::printf("%-44s %8.3f\n", "  ratio device / raw (goal <= 1.05)",
                devM.cpuMsPerFrame / rawM.cpuMsPerFrame);
    // Paced to the refresh, as the saver runs.
    const Figures rawPM = Median(rawPaced, rounds), devPM = Median(devPaced, rounds);
    Print("raw OpenGL: clear + swap, paced to 60 Hz", rawPM);
    Print("device on window, INTERVAL_DEFAULT (paced)", devPM);
    std::printf("%-44s %8.3f\n", "  ratio device / raw paced (goal <= 1.05)",
                devPM.cpuMsPerFrame / rawPM.cpuMsPerFrame);
    {
      QWindow w;
      BenchWindow hwnd(&w);
      w.setGeometry(QGuiApplication::primaryScreen()->geometry());
      IDirect3DDevice9* d = MakeDevice(d3d, &hwnd, 0, 0);
      ShowFullScreen(w);
      Quad q =
          MakeBackdropQuad(d, static_cast<UINT>(size.width()), static_cast<UINT>(size.height()));
      // Measured once, with no rounds or median, so this figure is more exposed to noise than the
      // ones above.
      Print("device on window, paced, + textured quad", Measure(frames, [&] { QuadFrame(d, q); }));
      Release(q);
      d->Release();
    }
  }
  {
    IDirect3DDevice9* dev = MakeDevice(d3d, nullptr, 1920, 1080);
    Print("device offscreen 1920x1080 (EGL): empty frame",
          Measure(frames, [&] { EmptyFrame(dev); }));
    // Made after the empty frames are timed, so its states and buffers play no part in them.
    Quad q = MakeBackdropQuad(dev, 1920, 1080);
    Print("device offscreen 1920x1080 (EGL): + quad", Measure(frames, [&] { QuadFrame(dev, q); }));
    Print("device offscreen 1920x1080 (EGL): + flat quad",
          Measure(frames, [&] { QuadFrame(dev, q, false); }));
    Release(q);
    dev->Release();
  }
  d3d->Release();
  return 0;
}
