// The on-screen hosts: a window made with the device's surface format if it has no native window
// yet, and a 3.3 core context on it: GLX's on X11 (gl_context_glx.cpp), Qt's QOpenGLContext on
// any other platform. Kept free of the direct GL header so Qt's own GL includes do not clash.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

#include "platform/d3d9/gl/driver_workarounds.h"
#include "platform/d3d9/gl/gl_trace.h"
#include "platform/d3d9/gl/gl_window_host.h"
#include "platform/d3d9/window_format.h"
#include "platform/x11/display.h"

namespace qrx::gl {

WindowHostBase::WindowHostBase(QWindow* window) : m_window(window) {
  if (x11::Connection() != nullptr)
    m_size = std::make_unique<x11::WindowSizeWatch>(static_cast<std::uint32_t>(window->winId()));
}

bool WindowHostBase::WindowPixelSize(int* width, int* height) const {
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

void WindowHostBase::SwapBuffers() {
  // Skips the copy to the X server for a window that shows nothing.
  if (m_window.isNull() || !m_window->isExposed()) return;
  SwapShownBuffers();
  NoteShown();
}

void WindowHostBase::NoteShown() {
  // A partial copy to the window counts too: the frame has reached the screen.
  if (!m_bSwapped) {
    m_bSwapped = true;
    DeviceTrace("%s", kFirstSwapTrace);
  }
}

bool WindowHostBase::TakeExposed() {
  // Without X's events (another platform) every frame counts as exposed.
  if (m_size == nullptr) return true;
  const unsigned now = m_size->Exposures();
  const bool exposed = now != m_exposuresSeen;
  m_exposuresSeen = now;
  return exposed;
}

double WindowHostBase::RefreshRateHz() const {
  const QScreen* screen = m_window.isNull() ? nullptr : m_window->screen();
  return screen != nullptr ? screen->refreshRate() : 0.0;
}

namespace {

class QtWindowHost final : public WindowHostBase {
 public:
  QtWindowHost(QWindow* window, std::unique_ptr<QOpenGLContext> context)
      : WindowHostBase(window), m_context(std::move(context)) {}
  ~QtWindowHost() override {
    ForgetIfCurrent();
    m_context.reset();
  }

  unsigned DefaultFramebuffer() const override { return m_context->defaultFramebufferObject(); }

 protected:
  void SwapShownBuffers() override { m_context->swapBuffers(m_window.data()); }
  bool IsCurrent() const override {
    return !m_window.isNull() && QOpenGLContext::currentContext() == m_context.get() &&
           m_context->surface() == m_window.data();
  }
  bool DoMakeCurrent() override { return Drawable() && m_context->makeCurrent(m_window.data()); }
  void DoneCurrent() override { m_context->doneCurrent(); }

 private:
  std::unique_ptr<QOpenGLContext> m_context;
};

std::unique_ptr<GlSurfaceHost> CreateQtWindowHost(QWindow* window, bool vsync) {
  // The context must match the visual the window was made with; only the version, profile and
  // swap interval are ours to choose.
  QSurfaceFormat format = window->format();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapInterval(vsync ? 1 : 0);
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
  auto host = std::make_unique<QtWindowHost>(window, std::move(context));
  if (!host->MakeCurrent()) {
    SetLastSurfaceHostError("the OpenGL context cannot be made current on the window");
    return nullptr;
  }
  return host;
}

}  // namespace

std::unique_ptr<GlSurfaceHost> CreateWindowSurfaceHost(QWindow* window, bool vsync) {
  DrawableSizeStandInKept();  // brings the stand-in into the program
  SetLastSurfaceHostError("");
  if (qGuiApp == nullptr || window == nullptr) {
    SetLastSurfaceHostError("no application or no window");
    return nullptr;
  }
  if (window->handle() == nullptr) {
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(d3d9::DeviceWindowFormat());
    window->create();
  }
  if (window->handle() == nullptr || window->surfaceType() != QSurface::OpenGLSurface) {
    SetLastSurfaceHostError("the window has no OpenGL surface");
    return nullptr;
  }
  bool handled = false;
  std::unique_ptr<GlSurfaceHost> host = CreateGlxWindowHost(window, vsync, &handled);
  return handled ? std::move(host) : CreateQtWindowHost(window, vsync);
}

}  // namespace qrx::gl
