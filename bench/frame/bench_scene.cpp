/*
 * Sets up the saver's scene for the frame benchmarks, offscreen or in an X window, and undoes the
 * global hooks afterwards. TakeTarget strips the window flag from the arguments; the constructor
 * then prepares Qt if a window is wanted, freezes the clock, installs the striped desktop and
 * starts the device and model. Callers must check Ready() before using the scene.
 */
#include "bench_scene.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Saver/Options.h"
#include "Saver/Render/Scene.h"
#include "platform/d3d9/front_buffer.h"
#include "platform/d3d9/window_format.h"
#include "platform/framework/app.h"
#include "platform/framework/window_surface.h"
#include "platform/framework/systime.h"

namespace {

// A desktop worth fading: diagonal stripes of two colours.
bool StripedDesktop(BYTE* bits, int pitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // The pitch is in bytes, so the row is found before the cast to pixels. Along a row the colour
    // changes every 16 pixels: x + y = 20 gives 1, the blue; x + y = 5 gives 0, the grey.
    auto* row = reinterpret_cast<DWORD*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) row[x] = ((x + y) / 16) % 2 ? 0xFF3465A4u : 0xFFD3D7CFu;
  }
  return true;
}

// Shows the window (which the device has made) and waits (up to 2 s) until the X server has
// mapped it at its size.
void ShowWindow(BenchWindow& w, UINT width, UINT height) {
  const QSize size(static_cast<int>(width), static_cast<int>(height));
  w.window.show();
  QElapsedTimer timer;
  timer.start();
  // No event loop is running yet, so events are pumped here. Running out of time is not an error:
  // the benchmark goes on with the window as it is.
  while (!(w.window.isExposed() && w.window.size() == size) && timer.elapsed() < 2000) {
    QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

}  // namespace

BenchTarget TakeTarget(int* argc, char*** argv) {
  BenchTarget target;
  // {prog, --window, DIR} becomes {prog, DIR}: the program name is copied over the flag and argv
  // moves up one.
  if (*argc > 1 && std::strncmp((*argv)[1], "--window", 8) == 0) {
    target.window = true;
    target.qtVisual = std::strcmp((*argv)[1], "--window=qt") == 0;
    (*argv)[1] = (*argv)[0];
    --*argc;
    ++*argv;
  }
  return target;
}

BenchScene::BenchScene(BenchTarget target, UINT width, UINT height, char* program) {
  if (target.window) {
    // The final 0 keeps a platform the user has already set.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    SetWindowSurface({qrx::d3d9::DeviceWindowFormat(), &qrx::d3d9::DeviceWindowVisual});
    std::uint32_t visual = 0;
    xcb_connection_t* probe = nullptr;
    if (!target.qtVisual && !HaveDisplay(nullptr, &visual, &probe)) {
      std::fprintf(stderr, "no X display\n");
      // Leaves m_ready false and m_scene null, which the destructor allows for.
      return;
    }
    // QGuiApplication keeps references to argc and argv, so they must outlive it.
    static QtCommandLine qtArgs(program, visual);
    m_app = std::make_unique<QGuiApplication>(qtArgs.argc, qtArgs.argv);
    if (probe) xcb_disconnect(probe);
    m_window = std::make_unique<BenchWindow>();
    m_window->window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->window.setGeometry(0, 0, static_cast<int>(width), static_cast<int>(height));
  }
  static FakeClock clock{};
  clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 30, 0};
  clock.bFrozen = true;
  SetFakeClock(&clock);
  // Must precede InitScene, which takes the desktop into the backdrop.
  qrx::d3d9::SetFrontBufferSource(StripedDesktop);

  m_scene = std::make_unique<CScene>();
  const bool device =
      m_window ? m_scene->InitD3D(m_window.get(), 0, 0) : m_scene->InitD3D(nullptr, width, height);
  // The model lies beside the programs in the build's bin folder.
  m_ready = device && m_scene->InitScene(QRX_BIN_DIR "/qrxlogo.3ds");
  if (!m_ready) {
    std::fprintf(stderr, "no device or no model\n");
    return;
  }
  m_scene->SetBackgroundColor(kOptBackgroundColor.defaultValue);
  if (m_window) ShowWindow(*m_window, width, height);
}

BenchScene::~BenchScene() {
  // The scene is released while its window and the Qt application still exist; those members go
  // after this body, the window first.
  if (m_scene) m_scene->Cleanup();
  m_scene.reset();
  qrx::d3d9::SetFrontBufferSource({});
  SetFakeClock(nullptr);
}
