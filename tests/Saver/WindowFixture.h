// Render windows made as the program makes them, on Qt's offscreen platform (no X server) and the
// recording device: the stand-in logo model as the model file, a Direct3D object that hands out
// the recording device, and input delivered as Qt events to the window. Depends on the logo
// fixture, the render window and Qt Gui.
#pragma once

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Saver/ProcessState.h"
#include "Saver/Render/BaseWnd.h"
#include "tests/Saver/LogoFixture.h"

namespace window_fixture {

// The Direct3D object behind every window of the test: its device is the recording device.
struct CRecordingDirect3D final : IDirect3D9 {
  ULONG AddRef() override { return ++nRefs; }
  ULONG Release() override { return nRefs > 0 ? --nRefs : 0; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice9** ppDevice) override {
    if (!device) return D3DERR_NOTAVAILABLE;
    device->AddRef();
    *ppDevice = device;
    return D3D_OK;
  }
  CRecordingDevice* device = nullptr;
  ULONG nRefs = 0;
};

inline CRecordingDirect3D g_direct3d;

inline IDirect3D9* CreateRecordingDirect3D(UINT) {
  g_direct3d.AddRef();
  return &g_direct3d;
}

// One offscreen application for the test program.
inline void StartOffscreenGui() {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "saver_window_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives as long as the process
  QGuiApplication::setQuitOnLastWindowClosed(false);
  (void)app;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartOffscreenGui();
    folder_ =
        std::filesystem::temp_directory_path() / ("qrx_window_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const chunks::Bytes bytes = logo_fixture::ModelBytes();
    std::ofstream(folder_ / "qrxlogo.3ds", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ResetProcessState();
    g_direct3d.device = &device_;
  }
  void TearDown() override {
    g_direct3d.device = nullptr;
    ResetProcessState();
    std::filesystem::remove_all(folder_);
  }

  // What the application would give a window: the model file and the recording device.
  TRenderOptions Options() const {
    TRenderOptions options;
    options.rgbBackground = 0x666666;
    options.modelFile = (folder_ / "qrxlogo.3ds").string();
    options.pfnDirect3DCreate9 = CreateRecordingDirect3D;
    return options;
  }

  // Runs Qt's loop until condition() holds or a generous time has passed; returns condition().
  template <class Condition>
  static bool PumpUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
  }
  // Runs the posted messages that are due now.
  static void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  static void Key(CWnd& wnd, Qt::Key key = Qt::Key_Space) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(wnd.GetNativeWindow(), &press);
  }
  static void MouseAt(CWnd& wnd, int x, int y) {
    const QPointF at(x, y);
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wnd.GetNativeWindow(), &move);
  }
  static void Click(CWnd& wnd, Qt::MouseButton button) {
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(wnd.GetNativeWindow(), &press);
  }

  std::filesystem::path folder_;
  CRecordingDevice device_;
};

}  // namespace window_fixture
