// The Wayland window host: EGL on the program's own Wayland connection with a wl_egl_window on
// the saver's surface, a 3.3 core context on the device's configuration (16-bit depth, no
// stencil, no alpha: chosen as on GLX, glx_config_choice.h). Frames follow the compositor: each
// swap asks for word of the next frame (DrawSurface), and the swap itself never waits (interval
// 0), so a surface the compositor does not show (under a locker) holds no loop.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/gl/gl_context.h"
#include "platform/d3d9/gl/gl_trace.h"
#include "platform/d3d9/gl/glx_config_choice.h"
#include "platform/wayland/draw_surface.h"

namespace qrx::gl {

namespace {

bool HasToken(const char* list, const char* token) {
  const size_t n = std::strlen(token);
  for (const char* p = list; p != nullptr && (p = std::strstr(p, token)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' ')) return true;
  return false;
}

EGLint Attrib(EGLDisplay d, EGLConfig c, EGLint attribute) {
  EGLint value = 0;
  eglGetConfigAttrib(d, c, attribute, &value);
  return value;
}

// The configurations in the terms the device chooses by; every EGL window configuration of 8-bit
// red, green and blue can show frames on a Wayland surface, so the X visual's own traits are
// filled in as such.
EGLConfig ChooseConfig(EGLDisplay d) {
  EGLint count = 0;
  if (eglGetConfigs(d, nullptr, 0, &count) != EGL_TRUE || count <= 0) return nullptr;
  std::vector<EGLConfig> handles(static_cast<size_t>(count));
  eglGetConfigs(d, handles.data(), count, &count);
  std::vector<GlxConfigTraits> traits(static_cast<size_t>(count));
  for (EGLint i = 0; i < count; ++i) {
    const EGLConfig c = handles[static_cast<size_t>(i)];
    GlxConfigTraits& t = traits[static_cast<size_t>(i)];
    t.visual = static_cast<std::uint32_t>(i + 1);
    t.visualDepth = 24;
    t.trueColor = Attrib(d, c, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
    t.window = (Attrib(d, c, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) != 0;
    t.rgba = (Attrib(d, c, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) != 0;
    t.red = Attrib(d, c, EGL_RED_SIZE);
    t.green = Attrib(d, c, EGL_GREEN_SIZE);
    t.blue = Attrib(d, c, EGL_BLUE_SIZE);
    t.alpha = Attrib(d, c, EGL_ALPHA_SIZE);
    t.depth = Attrib(d, c, EGL_DEPTH_SIZE);
    t.stencil = Attrib(d, c, EGL_STENCIL_SIZE);
    t.doubleBuffer = true;  // window surfaces draw into a back buffer
    t.samples = Attrib(d, c, EGL_SAMPLES);
    t.slow = Attrib(d, c, EGL_CONFIG_CAVEAT) != EGL_NONE;
  }
  const int best = ChooseDeviceConfig(traits);
  if (best < 0) return nullptr;
  const GlxConfigTraits& t = traits[static_cast<size_t>(best)];
  DeviceTrace("Wayland framebuffer: %d depth, %d stencil, %d alpha bits", t.depth, t.stencil,
              t.alpha);
  return handles[static_cast<size_t>(best)];
}

class WaylandWindowHost final : public GlSurfaceHost {
 public:
  WaylandWindowHost(wayland::DrawSurface* surface, EGLDisplay display, EGLContext context,
                    wl_egl_window* window, EGLSurface eglSurface, int width, int height)
      : m_surface(surface),
        m_display(display),
        m_context(context),
        m_window(window),
        m_eglSurface(eglSurface),
        m_width(width),
        m_height(height) {}
  ~WaylandWindowHost() override {
    ForgetIfCurrent();
    eglDestroyContext(m_display, m_context);
    eglDestroySurface(m_display, m_eglSurface);
    wl_egl_window_destroy(m_window);
    eglTerminate(m_display);
  }

  bool IsWindow() const override { return true; }
  bool WindowPixelSize(int* width, int* height) const override {
    return m_surface->PixelSize(width, height);
  }
  unsigned DefaultFramebuffer() const override { return 0; }
  // The compositor's next frame is asked for with the commit the swap makes; a size the
  // compositor changed takes effect at that commit.
  void SwapBuffers() override {
    int w = 0, h = 0;
    if (m_surface->PixelSize(&w, &h) && (w != m_width || h != m_height) && w > 0 && h > 0) {
      wl_egl_window_resize(m_window, w, h, 0, 0);
      m_width = w;
      m_height = h;
    }
    m_surface->FrameCommitting();
    eglSwapBuffers(m_display, m_eglSurface);
  }
  // The compositor paces the frames; the device keeps its own grid beside them.
  double RefreshRateHz() const override { return 0.0; }
  // No damage-only present here (CanCopySubBuffer stays false: the device keeps a tracked frame
  // in its own framebuffer and every frame is swapped whole). It would be
  // eglSwapBuffersWithDamageKHR, which Mesa passes on as wl_surface.damage_buffer, on a back
  // buffer the swap preserves (EGL_BUFFER_PRESERVED); Mesa 22's software EGL on Wayland offers no
  // swap with damage, so nothing here could try it.

 protected:
  bool IsCurrent() const override {
    return eglGetCurrentContext() == m_context && eglGetCurrentSurface(EGL_DRAW) == m_eglSurface;
  }
  bool DoMakeCurrent() override {
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(m_display, m_eglSurface, m_eglSurface, m_context) == EGL_TRUE;
  }
  void DoneCurrent() override {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }

 private:
  wayland::DrawSurface* m_surface;
  EGLDisplay m_display;
  EGLContext m_context;
  wl_egl_window* m_window;
  EGLSurface m_eglSurface;
  int m_width, m_height;
};

}  // namespace

std::unique_ptr<GlSurfaceHost> CreateWaylandSurfaceHost(wayland::DrawSurface* surface) {
  SetLastSurfaceHostError("");
  int width = 0, height = 0;
  if (surface == nullptr || !surface->PixelSize(&width, &height) || width <= 0 || height <= 0) {
    SetLastSurfaceHostError("the Wayland surface has no size yet");
    return nullptr;
  }
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!HasToken(clientExts, "EGL_EXT_platform_wayland") || getPlatformDisplay == nullptr) {
    SetLastSurfaceHostError("EGL has no Wayland platform (EGL_EXT_platform_wayland)");
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_WAYLAND_EXT, surface->Display(), nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
    SetLastSurfaceHostError("EGL cannot start on the Wayland display");
    return nullptr;
  }
  auto fail = [display](const char* why) -> std::unique_ptr<GlSurfaceHost> {
    SetLastSurfaceHostError(why);
    eglTerminate(display);
    return nullptr;
  };
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return fail("EGL offers no desktop OpenGL");
  EGLConfig config = ChooseConfig(display);
  if (config == nullptr) return fail("EGL has no configuration for the device's frames");
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                            3,
                            EGL_CONTEXT_MINOR_VERSION,
                            3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                            EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attribs);
  if (context == EGL_NO_CONTEXT) return fail("EGL cannot make an OpenGL 3.3 core context");
  wl_egl_window* window = wl_egl_window_create(surface->Surface(), width, height);
  EGLSurface eglSurface =
      window != nullptr
          ? eglCreateWindowSurface(display, config, reinterpret_cast<EGLNativeWindowType>(window),
                                   nullptr)
          : EGL_NO_SURFACE;
  if (eglSurface == EGL_NO_SURFACE) {
    eglDestroyContext(display, context);
    if (window != nullptr) wl_egl_window_destroy(window);
    return fail("EGL cannot draw on the Wayland surface");
  }
  auto host = std::make_unique<WaylandWindowHost>(surface, display, context, window, eglSurface,
                                                  width, height);
  if (!host->MakeCurrent()) {
    SetLastSurfaceHostError("the OpenGL context cannot be made current on the Wayland surface");
    return nullptr;
  }
  // The swap never waits for the compositor: the frame callbacks say when to draw instead.
  eglSwapInterval(display, 0);
  return host;
}

}  // namespace qrx::gl
