// The on-screen host: a QOpenGLContext (3.3 core, opaque, with depth) on the window's OpenGL
// surface. Kept free of the direct GL header so Qt's own GL includes do not clash with it.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>

#include "platform/d3d9/gl/driver_workarounds.h"
#include "platform/d3d9/gl/gl_context.h"
#include "platform/d3d9/window_format.h"
#include "platform/x11/display.h"
#include "platform/x11/windows.h"

namespace qrx::gl {

namespace {

class WindowSurfaceHost final : public GlSurfaceHost {
 public:
  WindowSurfaceHost(QWindow* window, std::unique_ptr<QOpenGLContext> context)
      : m_window(window), m_context(std::move(context)) {
    if (x11::Connection() != nullptr)
      m_size = std::make_unique<x11::WindowSizeWatch>(static_cast<std::uint32_t>(window->winId()));
  }
  ~WindowSurfaceHost() override {
    ForgetIfCurrent();
    m_context.reset();
  }

  bool IsWindow() const override { return true; }
  bool WindowPixelSize(int* width, int* height) const override {
    if (m_window.isNull()) return false;
    // X's own size: the logical size times a fractional scale can be a pixel off.
    if (m_size != nullptr && m_size->Known()) {
      *width = m_size->Width();
      *height = m_size->Height();
      return true;
    }
    const QSize s = m_window->size() * m_window->devicePixelRatio();
    *width = s.width();
    *height = s.height();
    return true;
  }
  unsigned DefaultFramebuffer() const override { return m_context->defaultFramebufferObject(); }
  void SwapBuffers() override {
    // A window that is not on screen (not yet shown, minimised) has nothing to show: skip the
    // copy to the X server.
    if (!m_window.isNull() && m_window->isExposed()) m_context->swapBuffers(m_window.data());
  }
  double RefreshRateHz() const override {
    const QScreen* screen = m_window.isNull() ? nullptr : m_window->screen();
    return screen != nullptr ? screen->refreshRate() : 0.0;
  }

 protected:
  bool IsCurrent() const override {
    return !m_window.isNull() && QOpenGLContext::currentContext() == m_context.get() &&
           m_context->surface() == m_window.data();
  }
  bool DoMakeCurrent() override {
    // Not on a window X has destroyed (driver workaround mesa-swrast-gone-window, slow there and
    // drawing nothing): the device then frees its objects with the context instead.
    if (m_size != nullptr && m_size->Gone()) return false;
    return !m_window.isNull() && m_context->makeCurrent(m_window.data());
  }
  void DoneCurrent() override { m_context->doneCurrent(); }

 private:
  QPointer<QWindow> m_window;
  std::unique_ptr<QOpenGLContext> m_context;
  std::unique_ptr<x11::WindowSizeWatch> m_size;  // null where Qt does not run on X11
};

}  // namespace

std::unique_ptr<GlSurfaceHost> CreateWindowSurfaceHost(QWindow* window, bool vsync) {
  LinkDrawableSizeFix();
  SetLastSurfaceHostError("");
  if (qGuiApp == nullptr || window == nullptr) {
    SetLastSurfaceHostError("no application or no window");
    return nullptr;
  }
  QSurfaceFormat format = d3d9::DeviceWindowFormat();
  if (window->handle() == nullptr) {
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(format);
    window->create();
  } else {
    // The context must match the visual the window was made with; only the version, profile and
    // swap interval are ours to choose.
    format = window->format();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
  }
  format.setSwapInterval(vsync ? 1 : 0);
  if (window->handle() == nullptr || window->surfaceType() != QSurface::OpenGLSurface) {
    SetLastSurfaceHostError("the window has no OpenGL surface");
    return nullptr;
  }
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(format);
  context->setScreen(window->screen());
  if (!context->create()) {
    SetLastSurfaceHostError("Qt cannot make an OpenGL context");
    return nullptr;
  }
  const QSurfaceFormat got = context->format();
  if (got.version() < qMakePair(3, 3) || got.profile() != QSurfaceFormat::CoreProfile) {
    SetLastSurfaceHostError("the OpenGL context is older than 3.3 core");
    return nullptr;
  }
  auto host = std::make_unique<WindowSurfaceHost>(window, std::move(context));
  if (!host->MakeCurrent()) {
    SetLastSurfaceHostError("the OpenGL context cannot be made current on the window");
    return nullptr;
  }
  return host;
}

}  // namespace qrx::gl
