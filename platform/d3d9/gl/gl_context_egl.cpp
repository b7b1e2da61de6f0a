// The offscreen host: Mesa's EGL surfaceless platform, a configless 3.3 core context made
// current with no surface. Needs no X server.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/d3d9/gl/gl_context.h"

namespace qrx::gl {

namespace {

// Kept apart from the general error text because the display is tried once: each later call clears
// that text and needs the first reason again.
const char* g_displayError = "";

// Finds a whole name in a space-separated list. A hit inside a longer name, such as
// EGL_EXT_platform within EGL_EXT_platform_base, fails the end test and the search goes on. A null
// list has no names.
bool HasToken(const char* list, const char* token) {
  if (list == nullptr) return false;
  const size_t n = std::strlen(token);
  for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// One display for the process, initialised on first use and kept: eglTerminate would pull the
// display from under every other offscreen device.
EGLDisplay SurfacelessDisplay() {
  // A local static is initialised once even when threads race here. A failure is kept as well, so
  // later calls do not try again.
  static EGLDisplay display = [] {
    // Asked without a display, this lists what the EGL library itself supports; it is null where
    // EGL has no such list, which HasToken takes as absent.
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasToken(clientExts, "EGL_MESA_platform_surfaceless")) {
      g_displayError = ("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
      return EGL_NO_DISPLAY;
    }
    // An extension function need not be exported by the library, so its address is looked up at
    // run time.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
      g_displayError = ("eglGetPlatformDisplayEXT is missing");
      return EGL_NO_DISPLAY;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || eglInitialize(d, &major, &minor) != EGL_TRUE) {
      g_displayError = ("the surfaceless EGL display cannot be initialised");
      return EGL_NO_DISPLAY;
    }
    return d;
  }();
  return display;
}

// Owns its context but merely borrows the process-wide display, so destroying a host leaves the
// display running for others.
class EglSurfaceHost final : public GlSurfaceHost {
 public:
  EglSurfaceHost(EGLDisplay display, EGLContext context) : m_display(display), m_context(context) {}
  ~EglSurfaceHost() override {
    // Must come first: EGL puts off destroying a context that is still current, and t_current
    // would keep pointing at a dead host. It has to happen in this class, as the base destructor
    // can no longer reach DoneCurrent here.
    ForgetIfCurrent();
    eglDestroyContext(m_display, m_context);
  }

  bool IsWindow() const override { return false; }
  // Leaves both outputs untouched, so the caller must look at the result first.
  bool WindowPixelSize(int*, int*) const override { return false; }
  unsigned DefaultFramebuffer() const override { return 0; }
  void SwapBuffers() override {}
  double RefreshRateHz() const override { return 0.0; }

 protected:
  bool IsCurrent() const override { return eglGetCurrentContext() == m_context; }
  bool DoMakeCurrent() override {
    // The bound API is a per-thread setting, and the host may be used on a thread other than the
    // one that created it.
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
  }
  void DoneCurrent() override {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }

 private:
  EGLDisplay m_display;
  EGLContext m_context;
};

}  // namespace

std::unique_ptr<GlSurfaceHost> CreateOffscreenSurfaceHost() {
  SetLastSurfaceHostError("");
  EGLDisplay display = SurfacelessDisplay();
  if (display == EGL_NO_DISPLAY) {
    SetLastSurfaceHostError(g_displayError);
    return nullptr;
  }
  // The display's own list, separate from the one asked without a display, and valid after
  // initialisation.
  const char* exts = eglQueryString(display, EGL_EXTENSIONS);
  // Either name allows creating a context without a config, which the EGL_NO_CONFIG_KHR below
  // depends on.
  if (!HasToken(exts, "EGL_KHR_no_config_context") &&
      !HasToken(exts, "EGL_MESA_configless_context")) {
    SetLastSurfaceHostError("EGL cannot make a context without a config");
    return nullptr;
  }
  // Without this, DoMakeCurrent could not pass EGL_NO_SURFACE for both drawing and reading.
  if (!HasToken(exts, "EGL_KHR_surfaceless_context")) {
    SetLastSurfaceHostError("EGL cannot make a context current without a surface");
    return nullptr;
  }
  // Must precede eglCreateContext, which makes a context for the bound API; EGL starts out with
  // OpenGL ES.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    SetLastSurfaceHostError("EGL offers no desktop OpenGL");
    return nullptr;
  }
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                            3,
                            EGL_CONTEXT_MINOR_VERSION,
                            3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                            EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
  if (context == EGL_NO_CONTEXT) {
    SetLastSurfaceHostError("EGL cannot make an OpenGL 3.3 core context");
    return nullptr;
  }
  // The context is not current yet; the caller has to call MakeCurrent before any GL call.
  return std::make_unique<EglSurfaceHost>(display, context);
}

}  // namespace qrx::gl
