// The X11 window host: a GLX 3.3 core context made on the framebuffer configuration of the
// window's own visual (which the framework chose for the device: glx_config_choice.h), so the
// depth buffer is the device's 16 bits rather than what the toolkit would match. Qt's GLX
// context would be made on the toolkit's own choice.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/gl/gl_trace.h"
#include "platform/d3d9/gl/gl_window_host.h"
#include "platform/d3d9/gl/glx_window_config.h"

// Xlib's macros (None, Bool, CursorShape...) after every Qt header.
#include <GL/glx.h>

namespace qrx::gl {

namespace {

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned);
using CopySubBufferMesa = void (*)(Display*, GLXDrawable, int, int, int, int);

// GLX_ARB_create_context and GLX_ARB_create_context_profile.
constexpr int kContextMajor = 0x2091, kContextMinor = 0x2092, kContextFlags = 0x2094;
constexpr int kContextProfileMask = 0x9126, kCoreProfile = 0x1, kForwardCompatible = 0x2;

// Matches whole names in a space-separated list, so one extension that begins another's name is
// not mistaken for it: looking for GLX_EXT_swap_control, the hit inside GLX_EXT_swap_control_tear
// is followed by '_' and passed over, and the search goes on behind it. A null list holds nothing.
bool HasExtension(const char* list, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = list; p != nullptr && (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' ')) return true;
  return false;
}

// A non-null result does not prove support: glXGetProcAddressARB may hand out an address for a
// function the server or driver does not offer. Callers therefore look for the extension's name as
// well.
template <typename Fn>
Fn Entry(const char* name) {
  return reinterpret_cast<Fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Asks the X server and waits for the answer. A failed request, as for a window already destroyed,
// gives 0, which is no visual's ID. The reply is malloc'ed by xcb and is the caller's to free.
std::uint32_t VisualOf(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const std::uint32_t visual = a != nullptr ? a->visual : 0;
  std::free(a);
  return visual;
}

// Owns the GLX context but borrows Qt's display connection, which must outlive it. The base class
// decides whether a swap is worth making and then calls SwapShownBuffers;
// GlSurfaceHost::MakeCurrent calls IsCurrent, DoMakeCurrent and DoneCurrent.
class GlxWindowHost final : public WindowHostBase {
 public:
  GlxWindowHost(QWindow* window, Display* display, GLXContext context)
      : WindowHostBase(window),
        m_display(display),
        m_context(context),
        m_drawable(static_cast<GLXDrawable>(window->winId())) {}
  ~GlxWindowHost() override {
    // Has to run here and not in a base destructor: it reaches the virtual DoneCurrent, whose
    // override is gone by then. Released first, the context is destroyed at once; GLX would keep
    // one that is still current alive until it is let go.
    ForgetIfCurrent();
    glXDestroyContext(m_display, m_context);
  }

  // Settles once, after creation, how partial frames reach the window. Without the extension the
  // pointer stays null and CanCopySubBuffer answers false.
  void FindCopySubBuffer() {
    const char* extensions = glXQueryExtensionsString(m_display, DefaultScreen(m_display));
    if (HasExtension(extensions, "GLX_MESA_copy_sub_buffer"))
      m_copySubBuffer = Entry<CopySubBufferMesa>("glXCopySubBufferMESA");
    DeviceTrace("partial presents %s", m_copySubBuffer != nullptr ? "by glXCopySubBufferMESA"
                                                                  : "unavailable");
  }
  bool CanCopySubBuffer() const override { return m_copySubBuffer != nullptr; }
  void CopySubBuffer(int x, int y, int width, int height) override {
    // As a swap: nothing for a window that shows nothing.
    if (m_window.isNull() || !m_window->isExposed()) return;
    // The pointer is not tested here, so callers must have had true from CanCopySubBuffer.
    m_copySubBuffer(m_display, m_drawable, x, y, width, height);
    NoteShown();
  }

  // With neither extension the driver's own interval stays in force.
  void SetSwapInterval(int interval) {
    const char* extensions = glXQueryExtensionsString(m_display, DefaultScreen(m_display));
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
      if (auto f = Entry<SwapIntervalExt>("glXSwapIntervalEXT")) f(m_display, m_drawable, interval);
    } else if (HasExtension(extensions, "GLX_MESA_swap_control")) {
      // Unlike the EXT call, this one names no drawable and acts on the current context, so the
      // host must be current before SetSwapInterval is called.
      if (auto f = Entry<SwapIntervalMesa>("glXSwapIntervalMESA"))
        f(static_cast<unsigned>(interval));
    }
  }

 protected:
  void SwapShownBuffers() override { glXSwapBuffers(m_display, m_drawable); }
  // Asks GLX itself, since code outside these hosts, such as Qt's, can switch contexts unseen by
  // GlSurfaceHost's own record. The drawable counts too: the same context bound to another window
  // would draw in the wrong place.
  bool IsCurrent() const override {
    return !m_window.isNull() && glXGetCurrentContext() == m_context &&
           glXGetCurrentDrawable() == m_drawable;
  }
  bool DoMakeCurrent() override {
    return Drawable() && glXMakeCurrent(m_display, m_drawable, m_context) == True;
  }
  void DoneCurrent() override { glXMakeCurrent(m_display, 0, nullptr); }

 private:
  Display* m_display;
  GLXContext m_context;
  GLXDrawable m_drawable;
  CopySubBufferMesa m_copySubBuffer = nullptr;
};

// The window's own visual's configuration for the device; without one (a window whose visual GLX
// does not draw), the device's choice of all, with a trace line.
GLXFBConfig ConfigForWindow(Display* display, xcb_connection_t* c, int screen,
                            std::uint32_t visual) {
  // Two separate outcomes: a configuration may be found although it is not the visual's own, which
  // only leaves a trace, while a null one makes the caller give up.
  const GlxWindowConfig chosen = ChooseWindowConfig(display, c, screen, visual);
  if (!chosen.ofTheVisual)
    DeviceTrace("the window's visual 0x%x has no configuration the device draws with", visual);
  if (chosen.config != nullptr) {
    const GlxConfigTraits& t = chosen.traits;
    DeviceTrace("window framebuffer: visual 0x%x, %d depth, %d stencil, %d alpha bits", t.visual,
                t.depth, t.stencil, t.alpha);
  }
  return chosen.config;
}

}  // namespace

// The result has three cases. With *handled false there is no X11 connection, and the caller turns
// to Qt's context instead. With *handled true, null is a final failure whose reason is in
// LastSurfaceHostError, and no other kind of host is tried.
std::unique_ptr<GlSurfaceHost> CreateGlxWindowHost(QWindow* window, bool vsync, bool* handled) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  *handled = display != nullptr && c != nullptr;
  if (!*handled) return nullptr;
  const int screen = DefaultScreen(display);
  const char* extensions = glXQueryExtensionsString(display, screen);
  const auto create = Entry<CreateContextAttribs>("glXCreateContextAttribsARB");
  if (!HasExtension(extensions, "GLX_ARB_create_context_profile") || create == nullptr) {
    SetLastSurfaceHostError("GLX cannot make a core profile context");
    return nullptr;
  }
  const auto drawable = static_cast<xcb_window_t>(window->winId());
  // The context is made for the visual the window already has, because GLX refuses to bind a
  // context to a window of an incompatible one.
  GLXFBConfig config = ConfigForWindow(display, c, screen, VisualOf(c, drawable));
  if (config == nullptr) {
    SetLastSurfaceHostError("GLX has no framebuffer configuration for the window");
    return nullptr;
  }
  const int attributes[] = {
      kContextMajor,      3, kContextMinor, 3, kContextProfileMask, kCoreProfile, kContextFlags,
      kForwardCompatible, 0};
  GLXContext context = create(display, config, nullptr, True, attributes);
  if (context == nullptr) {
    SetLastSurfaceHostError("GLX cannot make an OpenGL 3.3 core context");
    return nullptr;
  }
  // From here the host owns the context, so the failure return below destroys it as well.
  auto host = std::make_unique<GlxWindowHost>(window, display, context);
  if (!host->MakeCurrent()) {
    SetLastSurfaceHostError("the OpenGL context cannot be made current on the window");
    return nullptr;
  }
  // Follows MakeCurrent because the MESA form of the call needs a current context.
  host->SetSwapInterval(vsync ? 1 : 0);
  host->FindCopySubBuffer();
  return host;
}

}  // namespace qrx::gl
