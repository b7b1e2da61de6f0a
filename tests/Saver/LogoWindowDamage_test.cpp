// The real logo in a window, drawn only where it changed, shows exactly what a whole frame shows:
// one scene draws through two window devices at once (a tee), one tracking damage and one with
// tracking off (QRXLOGO_GL_NO_DAMAGE), and after every frame the two windows, read from the X
// server, are equal pixel for pixel. The frames cross the opening's end, an hour, minutes (the
// rings' spin) and seconds, the frame-rate readout coming on, the swing switched on and off, and
// a window mapped over each of ours and taken away again.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QByteArray>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "3d/Load3ds.h"
#include "Saver/MyScript.h"
#include "Saver/Render/Backdrop.h"
#include "platform/d3d9/front_buffer.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/framework/systime.h"
#include "platform/test_switches.h"
#include "tests/Saver/TeeDevice.h"
#include "tests/support/display.h"
#include "tests/support/xclient.h"

// Waits until X has handled everything Qt's connection (GLX's too) has sent.
void SyncQtDisplay();

namespace {

constexpr int kW = 480, kH = 360;
constexpr int kGap = 20;

struct DeviceWindow final : HWND__ {
  QWindow window;
  QWindow* SurfaceWindow() override { return &window; }
};

// The Expose events Qt receives for a window.
class ExposeWatch final : public QAbstractNativeEventFilter {
 public:
  explicit ExposeWatch(xcb_window_t window) : m_window(window) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) == XCB_EXPOSE &&
        reinterpret_cast<xcb_expose_event_t*>(e)->window == m_window)
      ++m_seen;
    return false;
  }
  int m_seen = 0;

 private:
  xcb_window_t m_window;
};

class LogoWindowDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    m_x = e2e::XClient::Open(std::getenv("DISPLAY"));
    ASSERT_NE(m_x, nullptr);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    IDirect3DDevice9* tracked = MakeDevice(m_tracked, 0);
    IDirect3DDevice9* reference = nullptr;
    setenv(qrx::test_switches::kGlNoDamage, "1", 1);
    reference = MakeDevice(m_reference, kW + kGap);
    unsetenv(qrx::test_switches::kGlNoDamage);
    ASSERT_NE(tracked, nullptr);
    ASSERT_NE(reference, nullptr);
    m_trackedDevice = dynamic_cast<qrx::gl::GlDevice*>(tracked);
    ASSERT_NE(m_trackedDevice, nullptr);
    m_tee = new qrx::test::TeeDevice(tracked, reference);

    // A deterministic desktop for the opening to grow out of.
    qrx::d3d9::SetFrontBufferSource([](BYTE* bits, int pitch, int width, int height) {
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<DWORD*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) row[x] = ((x + y) / 8) % 2 ? 0xFF3465A4u : 0xFFD3D7CFu;
      }
      return true;
    });
    // The clock stands 10.5 s before an hour until the test moves it.
    m_clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 59, 49, 500};
    m_clock.bFrozen = true;
    ASSERT_TRUE(SetFakeClock(&m_clock));

    m_scene = std::make_unique<CScene>();
    m_scene->m_pDevice = CRef<IDirect3DDevice9>(m_tee);
    m_scene->m_nScreenWidth = kW;
    m_scene->m_nScreenHeight = kH;
    m_scene->m_clrBackground = D3DCOLOR_XRGB(0x66, 0x66, 0x66);
    // The states the render window's device starts with (CScene::InitD3D).
    m_tee->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_tee->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_tee->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    T3dsScene records;
    CLoad3ds reader;
    ASSERT_TRUE(reader.Load(QRXLOGO_MODEL, records));
    ASSERT_TRUE(m_scene->m_model.Build(m_tee, records));
    m_scene->m_bBackdropCaptured = m_scene->m_bDrawBackdrop = CaptureBackdrop(*m_scene);
    ASSERT_TRUE(m_scene->m_bBackdropCaptured);
    qrx::d3d9::SetFrontBufferSource({});
    SetupLogo(*m_scene);
    m_scene->SetupLight();
    m_scene->SetupCamera();
    m_scene->m_bStartIntro = TRUE;
    Show(m_tracked);
    Show(m_reference);
  }

  void TearDown() override {
    if (m_scene) {
      m_scene->Cleanup();
      m_scene.reset();
    }
    SetFakeClock(nullptr);
    if (m_d3d != nullptr) m_d3d->Release();
  }

  IDirect3DDevice9* MakeDevice(DeviceWindow& w, int x) {
    w.window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    w.window.setGeometry(x, 0, kW, kH);
    D3DPRESENT_PARAMETERS pp{};
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;  // the test's frames, unpaced
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &w,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    return device;
  }

  static void Show(DeviceWindow& w) {
    w.window.show();
    QElapsedTimer timer;
    timer.start();
    while (!(w.window.isExposed() && w.window.size() == QSize(kW, kH)) && timer.elapsed() < 5000) {
      QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
  }

  // What X shows in the window.
  e2e::Image Shown(const DeviceWindow& w) {
    return m_x->Grab(static_cast<e2e::XWindow>(w.window.winId()), 0, 0, kW, kH);
  }

  static void Save(const e2e::Image& image, const char* path) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) out.setPixel(x, y, 0xFF000000u | image.At(x, y));
    out.save(path);
  }

  // Draws a frame through both devices and compares the windows; false (with the pictures
  // saved) at the first difference.
  bool Frame(const std::string& where) {
    m_scene->Render();
    // The frames went to X on Qt's connection; ours reads them only once X has them all.
    SyncQtDisplay();
    const e2e::Image tracked = Shown(m_tracked), reference = Shown(m_reference);
    if (!m_trackedDevice->LastFrameWhole()) ++m_partFrames;
    if (tracked.pixels == reference.pixels && tracked.width == kW) return true;
    Save(tracked, "logo_damage_tracked.png");
    Save(reference, "logo_damage_whole.png");
    ADD_FAILURE() << where << ", drawn "
                  << (m_trackedDevice->LastFrameWhole() ? "whole" : "in part")
                  << ": the window differs from the whole frame (pictures saved as "
                  << "logo_damage_tracked.png and logo_damage_whole.png)";
    return false;
  }

  // A plain window over the same place of each of ours.
  void Cover(bool on) {
    if (on) {
      for (int i = 0; i < 2; ++i)
        m_covers[i] = m_x->CreateHostWindow(120 + i * (kW + kGap), 90, 200, 150, 0xFF00FF);
      return;
    }
    ExposeWatch tracked(static_cast<xcb_window_t>(m_tracked.window.winId()));
    ExposeWatch reference(static_cast<xcb_window_t>(m_reference.window.winId()));
    qGuiApp->installNativeEventFilter(&tracked);
    qGuiApp->installNativeEventFilter(&reference);
    for (e2e::XWindow w : m_covers) m_x->DestroyWindow(w);
    m_x->Sync();
    // Qt's connection hears the Expose in its own time: wait until it has.
    QElapsedTimer timer;
    timer.start();
    while ((tracked.m_seen == 0 || reference.m_seen == 0) && timer.elapsed() < 10000)
      QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
    qGuiApp->removeNativeEventFilter(&tracked);
    qGuiApp->removeNativeEventFilter(&reference);
    EXPECT_GT(tracked.m_seen, 0);
  }

  std::unique_ptr<e2e::XClient> m_x;
  IDirect3D9* m_d3d = nullptr;
  DeviceWindow m_tracked, m_reference;
  qrx::gl::GlDevice* m_trackedDevice = nullptr;
  qrx::test::TeeDevice* m_tee = nullptr;
  FakeClock m_clock{};
  std::unique_ptr<CScene> m_scene;
  e2e::XWindow m_covers[2] = {};
  int m_partFrames = 0;
};

TEST_F(LogoWindowDamage, EveryFrameShowsWhatTheWholeFrameShows) {
  const struct {
    const char* name;
    int frames;
    DWORD stepMs;
    std::function<void()> before;
  } steps[] = {
      // The opening's ten seconds end at 10:59:59.9, then 11:00 comes: an hour, a minute (the
      // rings spin for three seconds), seconds.
      {"the opening", 130, 80, [] {}},
      {"an hour", 250, 16, [] {}},
      {"ordinary seconds, then a minute", 300, 16, [] { AdvanceFakeClock(54000); }},
      {"the frame-rate readout", 90, 16, [this] { ASSERT_TRUE(m_scene->ShowFrameRate()); }},
      {"the swing on", 60, 16, [this] { m_scene->m_bPendulous = TRUE; }},
      {"the swing off", 60, 16, [this] { m_scene->m_bPendulous = FALSE; }},
      {"a window over ours", 10, 16, [this] { Cover(true); }},
      {"the window gone", 20, 16, [this] { Cover(false); }},
  };
  int partBefore = 0;
  for (const auto& step : steps) {
    step.before();
    for (int i = 0; i < step.frames; ++i) {
      AdvanceFakeClock(step.stepMs);
      if (!Frame(std::string(step.name) + ", frame " + std::to_string(i))) return;
      if (i == 0 && std::strcmp(step.name, "the window gone") == 0) {
        EXPECT_TRUE(m_trackedDevice->LastFrameWhole()) << "an Expose redraws the window";
      }
    }
    std::printf("%-36s %3d frames, %3d drawn in part\n", step.name, step.frames,
                m_partFrames - partBefore);
    partBefore = m_partFrames;
  }
  // Most running frames were drawn only where they changed.
  EXPECT_GT(m_partFrames, 300);
}

}  // namespace

// The tests' own Xvfb for the whole process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::PrivateDisplay display;
  std::string why;
  if (!display.Start({2 * kW + kGap, kH}, &why)) {
    std::fprintf(stderr, "needs Xvfb: %s\n", why.c_str());
    return 77;
  }
  display.UseForThisProcess();
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
