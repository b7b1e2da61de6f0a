// The device's life, its render targets and the frame: creation, Clear, BeginScene, EndScene,
// Present (which hands the frame to gl_device_frame.cpp), the capabilities and the read-backs.
#include "platform/d3d9/gl/gl_device.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/d3d9/gl/d3d_gl_differences.h"
#include "platform/d3d9/gl/driver_workarounds.h"
#include "platform/d3d9/gl/gl_front_buffer.h"
#include "platform/d3d9/gl/gl_trace.h"
#include "platform/test_switches.h"

namespace qrx::gl {

namespace {

void DrainGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

bool ClipControlAllowed() { return !test_switches::IsOn(test_switches::kGlNoClipControl); }

// The most draws a frame is expected to have: storage for them is made with the device.
constexpr size_t kExpectedDraws = 512;

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

GlDevice::GlDevice(IDirect3D9* d3d, std::unique_ptr<GlSurfaceHost> host, UINT width, UINT height,
                   const D3DPRESENT_PARAMETERS& pp)
    : m_host(std::move(host)),
      m_d3d(d3d),
      m_width(width),
      m_height(height),
      m_autoDepth(pp.EnableAutoDepthStencil != FALSE),
      m_depth16(pp.AutoDepthStencilFormat == D3DFMT_D16),
      m_pacePresents(m_host->IsWindow() &&
                     pp.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE &&
                     WorkaroundOn(kUnpacedSwap)),
      m_tracking(!test_switches::IsOn(test_switches::kGlNoDamage)) {
  m_d3d->AddRef();
  SetDefaultStates();
}

GlDevice::~GlDevice() {
  if (!m_host->MakeCurrent()) {
    // The context cannot be reached; destroying it frees its objects.
    for (Variant& v : m_variants) v.program.program.Abandon();
    m_vao.Abandon();
    m_sampler.Abandon();
    m_fbo.Abandon();
    m_colorBuffer.Abandon();
    m_depthBuffer.Abandon();
  }
  m_d3d->Release();
}

HRESULT GlDevice::Create(IDirect3D9* d3d, std::unique_ptr<GlSurfaceHost> host, UINT width,
                         UINT height, const D3DPRESENT_PARAMETERS& pp, GlDevice** out) {
  auto* device = new (std::nothrow) GlDevice(d3d, std::move(host), width, height, pp);
  if (device == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = device->InitGl();
  if (FAILED(hr)) {
    device->Release();
    return hr;
  }
  *out = device;
  return D3D_OK;
}

HRESULT GlDevice::InitGl() {
  if (!MakeCurrent()) return D3DERR_NOTAVAILABLE;
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < 3 || (major == 3 && minor < 3)) {
    DeviceTrace("OpenGL %d.%d is older than 3.3", major, minor);
    return D3DERR_NOTAVAILABLE;
  }
  DrainGlErrors();
  m_depthRange = SetUpDepthRange(ClipControlAllowed());
  DeviceTrace("OpenGL %d.%d, depth %s", major, minor,
              m_depthRange == DepthRange::kClipControl ? "by glClipControl"
                                                       : "remapped in the vertex shader");
  // The variant for untextured drawing is built now, so a context that cannot run our shaders
  // is refused here rather than at the first draw.
  {
    DrawState defaults;
    CaptureStates(&defaults);
    if (SelectVariant(defaults, false, false) == nullptr) return D3DERR_NOTAVAILABLE;
  }
  m_draws.reserve(kExpectedDraws);
  m_previousDraws.reserve(kExpectedDraws);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &m_maxRenderbuffer);
  if (!m_host->IsWindow() && (m_width > static_cast<UINT>(m_maxRenderbuffer) ||
                              m_height > static_cast<UINT>(m_maxRenderbuffer))) {
    return D3DERR_INVALIDCALL;
  }

  m_vao = GlVertexArray::Create();
  glBindVertexArray(m_vao.get());
  glEnableVertexAttribArray(kAttrPosition);
  m_sampler = GlSampler::Create();
  glBindSampler(0, m_sampler.get());
  glDisable(GL_DITHER);
  glDepthRange(0.0, 1.0);

  if (m_host->IsWindow()) {
    m_target = m_host->DefaultFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    GLint depthBits = 0, stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                          m_target == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                          m_target == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    DrainGlErrors();  // a default framebuffer with no depth attachment may report an error
    m_defaultHasDepth = depthBits > 0;
    m_defaultHasStencil = stencilBits > 0 && WorkaroundOn(kPackedDepthStencilClear);
    DeviceTrace("%s", FramebufferBitsTrace(depthBits, stencilBits).c_str());
    // Where the window can show a rectangle and keep its back buffer, frames draw there;
    // elsewhere a tracked frame is kept in our own framebuffer (driver workaround
    // unknown-back-buffer).
    m_swapKeepsBackBuffer = !WorkaroundOn(kUnknownBackBuffer);
    const bool noCopy = test_switches::IsOn(test_switches::kGlNoCopySubBuffer);
    m_copyPresents = m_tracking && m_host->CanCopySubBuffer() && !m_swapKeepsBackBuffer && !noCopy;
    m_ownFramebuffer = noCopy || (m_tracking && !m_copyPresents && !m_swapKeepsBackBuffer);
  } else {
    if (!EnsureOffscreenTarget()) return D3DERR_OUTOFVIDEOMEMORY;
    m_target = m_fbo.get();
  }
  m_rasterValid = false;
  m_samplerValid = false;
  CheckGlError("device creation");
  return D3D_OK;
}

void GlDevice::SetDefaultStates() {
  // Direct3D 9's documented defaults.
  DWORD* rs = m_renderStates;
  rs[D3DRS_ZENABLE] = m_autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = 3;   // D3DFILL_SOLID
  rs[D3DRS_SHADEMODE] = 2;  // D3DSHADE_GOURAUD
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHABLENDENABLE] = FALSE;
  rs[D3DRS_SPECULARENABLE] = FALSE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_AMBIENT] = 0;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_NORMALIZENORMALS] = FALSE;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (DWORD s = 0; s < kMaxStages; ++s) {
    DWORD* ts = m_stageStates[s];
    ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    DWORD* ss = m_samplerStates[s];
    ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
  }
  D3DXMatrixIdentity(&m_world);
  D3DXMatrixIdentity(&m_view);
  D3DXMatrixIdentity(&m_projection);
}

// ---- Render targets ----------------------------------------------------------------------------

bool GlDevice::EnsureOffscreenTarget() {
  if (m_fbo) return true;
  DrainGlErrors();
  const auto w = static_cast<GLsizei>(m_width);
  const auto h = static_cast<GLsizei>(m_height);
  m_colorBuffer = GlRenderbuffer::Create();
  glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  if (m_autoDepth) {
    m_depthBuffer = GlRenderbuffer::Create();
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer.get());
    glRenderbufferStorage(GL_RENDERBUFFER, m_depth16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                          w, h);
  }
  m_fbo = GlFramebuffer::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            m_colorBuffer.get());
  if (m_autoDepth) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              m_depthBuffer.get());
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete || glGetError() != GL_NO_ERROR) {
    DeviceTrace("cannot make a %ux%u framebuffer", m_width, m_height);
    m_fbo.Reset();
    m_colorBuffer.Reset();
    m_depthBuffer.Reset();
    glBindFramebuffer(GL_FRAMEBUFFER, m_host->DefaultFramebuffer());
    return false;
  }
  // A fresh back buffer: opaque black, depth at the far plane.
  ApplyClearColorMask();
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | (m_autoDepth ? GL_DEPTH_BUFFER_BIT : 0));
  m_rasterValid = false;  // the masks changed
  m_frameOpen = false;
  m_previousValid = false;  // a new framebuffer holds no frame
  return true;
}

bool GlDevice::BindFrameTarget() {
  if (!MakeCurrent()) return false;
  if (m_frameOpen) return true;
  if (m_host->IsWindow()) {
    // The back buffer keeps its creation size. While the window has that size we draw straight
    // into the window's framebuffer (no copy); otherwise into our own framebuffer, made at the
    // first frame that needs it, which Present stretches over the window.
    int ww = 0, wh = 0;
    const bool sameSize = m_host->WindowPixelSize(&ww, &wh) && ww == static_cast<int>(m_width) &&
                          wh == static_cast<int>(m_height);
    m_windowWidth = ww;
    m_windowHeight = wh;
    // A tracked frame needs a back buffer that still holds the frame before it.
    const bool needOwn = !sameSize || (m_autoDepth && !m_defaultHasDepth) || m_ownFramebuffer;
    m_target = needOwn && EnsureOffscreenTarget() ? m_fbo.get() : m_host->DefaultFramebuffer();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_target);
  glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
  m_frameOpen = true;
  return true;
}

HRESULT GlDevice::ResizeBackBuffer(UINT Width, UINT Height) {
  if (m_inScene) return D3DERR_INVALIDCALL;
  if (Width == 0 || Height == 0) {
    int ww = 0, wh = 0;
    if (!m_host->IsWindow() || !m_host->WindowPixelSize(&ww, &wh)) return D3DERR_INVALIDCALL;
    if (Width == 0) Width = static_cast<UINT>(std::max(ww, 1));
    if (Height == 0) Height = static_cast<UINT>(std::max(wh, 1));
  }
  if (Width == m_width && Height == m_height) return D3D_OK;
  const auto limit = static_cast<UINT>(m_maxRenderbuffer);
  if (!MakeCurrent() || Width > limit || Height > limit) return D3DERR_INVALIDCALL;
  // Our own framebuffer, where there is one, is made again at the new size when a frame needs it.
  m_fbo.Reset();
  m_colorBuffer.Reset();
  m_depthBuffer.Reset();
  m_width = Width;
  m_height = Height;
  m_frameOpen = false;
  m_previousValid = false;
  if (m_host->IsWindow()) {
    m_target = m_host->DefaultFramebuffer();
    return D3D_OK;
  }
  if (!EnsureOffscreenTarget()) return D3DERR_OUTOFVIDEOMEMORY;
  m_target = m_fbo.get();
  return D3D_OK;
}

void GlDevice::CheckGlError([[maybe_unused]] const char* where) {
#ifndef NDEBUG
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    DeviceWarning("GL error 0x%04X after %s", e, where);
  }
#endif
}

// ---- Frame -------------------------------------------------------------------------------------

HRESULT GlDevice::Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                        DWORD) {
  constexpr DWORD kKnown = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  if ((Flags & ~kKnown) != 0 || (Flags & D3DCLEAR_STENCIL) != 0 ||  // there is no stencil
      ((Flags & D3DCLEAR_ZBUFFER) != 0 && !m_autoDepth) || (Count > 0 && pRects == nullptr)) {
    return D3DERR_INVALIDCALL;
  }
  if (!BindFrameTarget()) return D3DERR_INVALIDCALL;
  // A frame that starts by clearing the whole back buffer is kept until Present and drawn where
  // it differs from the frame before.
  const bool full = Count == 0 && (Flags & D3DCLEAR_TARGET) != 0 &&
                    (!m_autoDepth || (Flags & D3DCLEAR_ZBUFFER) != 0);
  if (m_tracking && m_mode == FrameMode::kIdle && full) {
    m_clear = FrameClear{Flags, Color, Z};
    m_mode = FrameMode::kRecording;
    return D3D_OK;
  }
  FlushToImmediate();
  m_mode = FrameMode::kImmediate;
  ExecuteClear(Count, pRects, Flags, Color, Z, false);
  return D3D_OK;
}

void GlDevice::ExecuteClear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                            bool scissored) {
  GLbitfield bits = 0;
  if (Flags & D3DCLEAR_TARGET) {
    const ColorF c = FromD3DColor(Color);
    glClearColor(c.r, c.g, c.b, 1.0f);  // back-buffer alpha stays 1 (see d3d_gl_differences.h)
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(std::clamp(Z, 0.0f, 1.0f));
    bits |= GL_DEPTH_BUFFER_BIT;
    // A window's unused stencil bits go with the depth (driver workaround
    // packed-depth-stencil-clear).
    if (m_target == m_host->DefaultFramebuffer() && m_host->IsWindow() && m_defaultHasStencil) {
      glClearStencil(0);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
  }
  if (bits == 0) return;
  // D3D's Clear ignores the write masks; GL's obeys them, so open them for the clear.
  ApplyClearColorMask();
  glDepthMask(GL_TRUE);
  m_rasterValid = false;  // the next draw sets its masks again
  const int w = static_cast<int>(m_width);
  const int h = static_cast<int>(m_height);
  if (scissored) {
    glClear(bits);  // within the damage's rectangle
  } else if (Count == 0) {
    glDisable(GL_SCISSOR_TEST);  // the viewport is the whole back buffer
    glClear(bits);
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < Count; ++i) {
      const RECT& r = pRects[i];
      const LONG left = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
      const LONG right = std::min<LONG>(r.right, w), bottom = std::min<LONG>(r.bottom, h);
      if (left >= right || top >= bottom) continue;
      const GlRect g = FromTopLeft(left, top, right, bottom, h);
      glScissor(g.x, g.y, g.width, g.height);
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  CheckGlError("Clear");
}

HRESULT GlDevice::BeginScene() {
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  return D3D_OK;
}

HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
  // Source and destination rectangles, the override window and the dirty region are not
  // supported: the whole back buffer always goes to the whole window (the saver passes none).
  if (m_inScene) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) {
    if (m_host->IsWindow()) return D3DERR_INVALIDCALL;  // the window is gone
    m_frameOpen = false;
    return D3D_OK;
  }
  if (m_mode == FrameMode::kRecording) {
    ReplayFrame();
  } else {
    // Drawn as it came: what the back buffer holds is not a frame the next can build on.
    m_previousValid = false;
    m_frameWhole = true;
    m_swapPresent = true;
  }
  m_mode = FrameMode::kIdle;
  if (!m_host->IsWindow()) {
    glFlush();
    m_frameOpen = false;
    return D3D_OK;
  }
  PresentToWindow();
  m_frameOpen = false;
  CheckGlError("Present");
  return D3D_OK;
}

// ---- Capabilities and read-backs ---------------------------------------------------------------

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (pCaps == nullptr) return D3DERR_INVALIDCALL;
  *pCaps = D3DCAPS9{};
  pCaps->DeviceType = D3DDEVTYPE_HAL;
  pCaps->AdapterOrdinal = D3DADAPTER_DEFAULT;
  pCaps->TextureCaps = 0;  // no POW2 bits: GL 3.3 takes any texture size
  pCaps->MaxTextureWidth = static_cast<DWORD>(m_maxTextureSize);
  pCaps->MaxTextureHeight = static_cast<DWORD>(m_maxTextureSize);
  pCaps->MaxActiveLights = 1;
  return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* pViewport) {
  if (pViewport == nullptr) return D3DERR_INVALIDCALL;
  *pViewport = D3DVIEWPORT9{0, 0, m_width, m_height, 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT GlDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  auto* surface = dynamic_cast<GlSurface*>(pDestSurface);
  if (iSwapChain != 0 || surface == nullptr || surface->Format() != D3DFMT_A8R8G8B8 ||
      surface->Pool() != D3DPOOL_SYSTEMMEM) {
    return D3DERR_INVALIDCALL;
  }
  return ReadFrontBuffer(surface->Bits(), surface->Pitch(), static_cast<int>(surface->Width()),
                         static_cast<int>(surface->Height()))
             ? D3D_OK
             : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::GetBackBufferData(IDirect3DSurface9* pDestSurface) {
  auto* surface = dynamic_cast<GlSurface*>(pDestSurface);
  if (surface == nullptr || surface->Format() != D3DFMT_A8R8G8B8 ||
      surface->Pool() != D3DPOOL_SYSTEMMEM || surface->Width() != m_width ||
      surface->Height() != m_height) {
    return D3DERR_INVALIDCALL;
  }
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  FlushToImmediate();  // what the frame has kept is in the back buffer before it is read
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
  glReadBuffer(m_target == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_BGRA,
               GL_UNSIGNED_BYTE, surface->Bits());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
  FlipRowsInPlace(surface->Bits(), surface->Pitch(), static_cast<int>(m_height));
  CheckGlError("GetBackBufferData");
  return D3D_OK;
}

}  // namespace qrx::gl
