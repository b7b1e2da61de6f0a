// The device on a real window (on a private Xvfb): it draws into the window, Present stretches a
// back buffer that kept its creation size over a resized window (one resized with the window
// stays sharp), GetFrontBufferData sees the screen, and a window that disappears first leaves the
// device failing politely.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/display.h"
#include "tests/support/allocation_counter.h"
#include "platform/d3d9/d3d9.h"

using qrx::test::BeginCountingAllocations;
using qrx::test::EndCountingAllocations;

namespace {

struct TestWindow final : HWND__ {
  QWindow* window;
  explicit TestWindow(QWindow* w) : window(w) {}
  QWindow* SurfaceWindow() override { return window; }
};

// Waits (up to 2 s) until the X server has mapped the window at its size.
void Settle(QWindow& w, QSize size) {
  QElapsedTimer timer;
  timer.start();
  while (!(w.isExposed() && w.size() == size) && timer.elapsed() < 2000) {
    QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

class WindowDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::primaryScreen() == nullptr) GTEST_SKIP() << "no screen";
    m_screen = QGuiApplication::primaryScreen()->size();
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    m_window = std::make_unique<QWindow>();
    m_hwnd = std::make_unique<TestWindow>(m_window.get());
  }
  void TearDown() override {
    if (m_device != nullptr) {
      EXPECT_EQ(m_device->Release(), 0u);
    }
    if (m_d3d != nullptr) {
      EXPECT_EQ(m_d3d->Release(), 0u);
    }
  }
  void Create(QSize size) {
    m_window->setGeometry(QRect(QPoint(0, 0), size));
    D3DPRESENT_PARAMETERS pp{};
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hwnd.get(),
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_device),
              D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, static_cast<UINT>(size.width()));
    EXPECT_EQ(pp.BackBufferHeight, static_cast<UINT>(size.height()));
    m_window->show();
    Settle(*m_window, size);
  }
  // The screen as GetFrontBufferData sees it, as 0xAARRGGBB pixels.
  std::vector<DWORD> GrabScreen() {
    std::vector<DWORD> pixels;
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(
        m_device->CreateOffscreenPlainSurface(m_screen.width(), m_screen.height(), D3DFMT_A8R8G8B8,
                                              D3DPOOL_SYSTEMMEM, &s, nullptr),
        D3D_OK);
    if (s == nullptr) return pixels;
    EXPECT_EQ(m_device->GetFrontBufferData(0, s), D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < m_screen.height(); ++y) {
      const auto* row = reinterpret_cast<const DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      pixels.insert(pixels.end(), row, row + m_screen.width());
    }
    s->UnlockRect();
    s->Release();
    return pixels;
  }
  DWORD At(const std::vector<DWORD>& p, int x, int y) const {
    return p.at(static_cast<size_t>(y) * m_screen.width() + x);
  }
  void PresentFrame(DWORD count, const RECT* rects, D3DCOLOR colour) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1, 0);
    if (count > 0) m_device->Clear(count, rects, D3DCLEAR_TARGET, colour, 1, 0);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    QGuiApplication::processEvents();
  }

  QSize m_screen;
  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  std::unique_ptr<QWindow> m_window;
  std::unique_ptr<TestWindow> m_hwnd;
};

TEST_F(WindowDevice, PresentShowsTheFrameOnScreen) {
  Create(m_screen);
  const RECT topLeft{0, 0, 100, 50};
  PresentFrame(1, &topLeft, D3DCOLOR_XRGB(255, 0, 0));
  const auto screen = GrabScreen();
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(At(screen, 10, 10), 0xFFFF0000u) << "inside the red rectangle, counted from the top";
  EXPECT_EQ(At(screen, 99, 49), 0xFFFF0000u);
  EXPECT_EQ(At(screen, 100, 10), 0xFF000000u);
  EXPECT_EQ(At(screen, 10, 50), 0xFF000000u);
}

TEST_F(WindowDevice, PresentStretchesTheBackBufferOverAResizedWindow) {
  const QSize half(m_screen.width() / 2, m_screen.height() / 2);
  Create(half);
  m_window->resize(m_screen);
  Settle(*m_window, m_screen);
  ASSERT_EQ(m_window->size(), m_screen);
  D3DVIEWPORT9 vp{};
  m_device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, static_cast<DWORD>(half.width())) << "the back buffer keeps its size";
  // The left half of the back buffer is red; stretched, it covers the left half of the window.
  const RECT leftHalf{0, 0, half.width() / 2, half.height()};
  // Mesa's software rasteriser learns a drawable's new size at the swap, so the first frame
  // after a resize may still land at the old size; the next one is the one to check.
  PresentFrame(1, &leftHalf, D3DCOLOR_XRGB(255, 0, 0));
  PresentFrame(1, &leftHalf, D3DCOLOR_XRGB(255, 0, 0));
  const auto screen = GrabScreen();
  ASSERT_FALSE(screen.empty());
  const int w = m_screen.width(), h = m_screen.height();
  EXPECT_EQ(At(screen, w / 4, h / 2), 0xFFFF0000u);
  EXPECT_EQ(At(screen, w / 2 - 4, h - 4), 0xFFFF0000u);
  EXPECT_EQ(At(screen, w / 2 + 4, h / 2), 0xFF000000u);
  EXPECT_EQ(At(screen, 3 * w / 4, h / 4), 0xFF000000u);
}

// A window that grows (a saver's window when its monitor does) asks for a back buffer of its new
// size: a rectangle of the frame then keeps its size in pixels instead of being stretched.
TEST_F(WindowDevice, BackBufferResizedToTheWindowIsNotStretched) {
  const QSize half(m_screen.width() / 2, m_screen.height() / 2);
  Create(half);
  m_window->resize(m_screen);
  Settle(*m_window, m_screen);
  ASSERT_EQ(m_device->ResizeBackBuffer(m_screen.width(), m_screen.height()), D3D_OK);
  D3DVIEWPORT9 vp{};
  m_device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, static_cast<DWORD>(m_screen.width()));
  EXPECT_EQ(vp.Height, static_cast<DWORD>(m_screen.height()));
  const RECT block{0, 0, 100, 50};
  // As above, the first frame after a resize may land at the old size.
  PresentFrame(1, &block, D3DCOLOR_XRGB(255, 0, 0));
  PresentFrame(1, &block, D3DCOLOR_XRGB(255, 0, 0));
  const auto screen = GrabScreen();
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(At(screen, 99, 49), 0xFFFF0000u);
  EXPECT_EQ(At(screen, 100, 10), 0xFF000000u) << "stretched";
  EXPECT_EQ(At(screen, 10, 50), 0xFF000000u) << "stretched";

  // A size of its own; then the window's again (0, as at creation); inside a frame, refused.
  ASSERT_EQ(m_device->ResizeBackBuffer(200, 100), D3D_OK);
  m_device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 200u);
  EXPECT_EQ(vp.Height, 100u);
  ASSERT_EQ(m_device->ResizeBackBuffer(0, 0), D3D_OK);
  m_device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, static_cast<DWORD>(m_screen.width()));
  EXPECT_EQ(vp.Height, static_cast<DWORD>(m_screen.height()));
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->ResizeBackBuffer(200, 100), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
}

TEST_F(WindowDevice, ClearAndPresentAllocateNothing) {
  Create(QSize(64, 64));
  auto frame = [&] {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(1, 2, 3), 1, 0);
    if (SUCCEEDED(m_device->BeginScene())) m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
  };
  for (int i = 0; i < 3; ++i) frame();
  BeginCountingAllocations();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(EndCountingAllocations(), 0) << "allocations in 5 frames";
}

TEST_F(WindowDevice, FrontBufferNeedsASurfaceOfTheScreensSize) {
  Create(QSize(64, 64));
  IDirect3DSurface9* s = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s,
                                                  nullptr),
            D3D_OK);
  EXPECT_EQ(m_device->GetFrontBufferData(0, s), D3DERR_INVALIDCALL);
  s->Release();
}

TEST_F(WindowDevice, WindowDestroyedFirstLeavesTheDeviceFailingPolitely) {
  Create(QSize(64, 64));
  m_window.reset();
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace

// The tests' own Xvfb for the whole process; without one the suite is skipped (ctest's
// SKIP_RETURN_CODE).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::PrivateDisplay display;
  std::string why;
  if (!display.Start({640, 480}, &why)) {
    std::fprintf(stderr, "needs Xvfb: %s\n", why.c_str());
    return 77;
  }
  display.UseForThisProcess();
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
