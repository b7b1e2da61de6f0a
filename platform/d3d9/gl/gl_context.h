// Where the device's OpenGL context lives: a window's surface through Qt (QOpenGLContext, GLX on
// X11), a Wayland surface of our own through EGL, or EGL surfaceless with no display at all. Depends on Qt (window side) and EGL (offscreen
// side) in the .cpp files only; this header names neither GL nor Qt types beyond QWindow.
#pragma once

#include <memory>

class QWindow;

namespace qrx::wayland {
class DrawSurface;
}

namespace qrx::gl {

class GlSurfaceHost {
 public:
  virtual ~GlSurfaceHost();

  // Makes this host's context current on this thread; cheap when it already is. False when the
  // context cannot be made current (its window is gone).
  bool MakeCurrent();

  virtual bool IsWindow() const = 0;
  // Window hosts: the window's current size in device pixels; false when it is gone.
  virtual bool WindowPixelSize(int* width, int* height) const = 0;
  // Window hosts: the framebuffer name that shows in the window (0 on X11).
  virtual unsigned DefaultFramebuffer() const = 0;
  // Window hosts: shows the back buffer. No-op offscreen.
  virtual void SwapBuffers() = 0;
  // The window's screen refresh rate in Hz as the system reports it (0: unknown); 0 offscreen.
  virtual double RefreshRateHz() const = 0;
  // Window hosts where the server offers it: shows a rectangle of the back buffer (bottom-left
  // origin) and leaves the back buffer as it was, which a swap does not promise.
  virtual bool CanCopySubBuffer() const { return false; }
  virtual void CopySubBuffer(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  // Window hosts: whether X asked for the window to be drawn again (a window that covered it
  // went) since the last call.
  virtual bool TakeExposed() { return false; }

 protected:
  virtual bool IsCurrent() const = 0;
  virtual bool DoMakeCurrent() = 0;
  virtual void DoneCurrent() = 0;
  // Called by subclasses' destructors while their context still exists.
  void ForgetIfCurrent();
};

// A 3.3 core context on the window's OpenGL surface (the window is created with the device's
// surface format if it has no native window yet); vsync chooses swap interval 1 or 0. Null when
// no such context can be made.
std::unique_ptr<GlSurfaceHost> CreateWindowSurfaceHost(QWindow* window, bool vsync);

// A 3.3 core context through EGL on a Wayland surface of the program's own connection, on the
// device's 16-bit depth configuration (gl_context_wayland.cpp). Null when none can be made.
std::unique_ptr<GlSurfaceHost> CreateWaylandSurfaceHost(wayland::DrawSurface* surface);

// A 3.3 core context with no surface (EGL_MESA_platform_surfaceless): the device renders into its
// own framebuffer object. Null when EGL or the context is unavailable.
std::unique_ptr<GlSurfaceHost> CreateOffscreenSurfaceHost();

// Why the last Create*SurfaceHost call failed, for diagnostics ("" after a success).
const char* LastSurfaceHostError();
void SetLastSurfaceHostError(const char* text);  // for the host implementations

}  // namespace qrx::gl
