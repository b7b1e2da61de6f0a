// The saver's scene as the frame benchmarks draw it: the real logo with a frozen clock that only
// the benchmark moves, a striped desktop picture behind the opening, offscreen (EGL) or in a
// window on $DISPLAY with the visual the saver gives its windows. Depends on the saver and Qt Gui.
#pragma once

#include <QGuiApplication>
#include <QWindow>
#include <memory>

#include "Saver/Render/Scene.h"

struct BenchWindow final : HWND__ {
  QWindow window;
  QWindow* SurfaceWindow() override { return &window; }
};

// Where a benchmark draws: "offscreen", "window" (the saver's visual) or "window=qt" (Qt's
// choice, 24 depth and 8 stencil bits).
struct BenchTarget {
  bool window = false;
  bool qtVisual = false;
};
// Takes --window or --window=qt off the front of the arguments.
BenchTarget TakeTarget(int* argc, char*** argv);

class BenchScene {
 public:
  // Draws at width x height, the clock at 10:08:30 on 15 December 2026 (frozen: AdvanceFakeClock
  // moves it). Ready() says whether the device and the model could be had.
  BenchScene(BenchTarget target, UINT width, UINT height, char* program);
  ~BenchScene();

  bool Ready() const { return m_ready; }
  CScene& Scene() { return *m_scene; }
  bool OnWindow() const { return m_window != nullptr; }

 private:
  std::unique_ptr<QGuiApplication> m_app;
  std::unique_ptr<BenchWindow> m_window;
  std::unique_ptr<CScene> m_scene;
  bool m_ready = false;
};
