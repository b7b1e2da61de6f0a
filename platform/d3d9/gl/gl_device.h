// IDirect3DDevice9 over OpenGL 3.3 core: the fixed-function state the saver sets, drawn by one
// GLSL program, into a window's framebuffer or an offscreen framebuffer object.
// Depends on gl_context.h (where the context lives), gl_shaders.h and gl_resources.h.
//
// Index: gl_device.cpp   creation, render targets, Clear/BeginScene/EndScene/Present, read-backs
//        gl_device_state.cpp  Set*/Get* states and resource creation
//        gl_device_draw.cpp   DrawPrimitive: pushing the state to GL
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/d3d9/gl/gl_context.h"
#include "platform/d3d9/gl/gl_refcounted.h"
#include "platform/d3d9/gl/gl_resources.h"
#include "platform/d3d9/gl/gl_shaders.h"
#include "platform/d3d9/gl/present_pacer.h"
#include "platform/d3dx9/d3dx9math.h"

namespace qrx::gl {

class GlDevice final : public RefCounted<IDirect3DDevice9> {
 public:
  // Takes a context host and the (already validated) presentation parameters; the back buffer is
  // width x height. Returns D3D_OK, D3DERR_NOTAVAILABLE (no usable 3.3 core pipeline),
  // D3DERR_OUTOFVIDEOMEMORY or D3DERR_INVALIDCALL (size beyond the GL limits).
  static HRESULT Create(IDirect3D9* d3d, std::unique_ptr<GlSurfaceHost> host, UINT width,
                        UINT height, const D3DPRESENT_PARAMETERS& pp, GlDevice** out);

  // Frame
  HRESULT Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                DWORD Stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                  const void* pDirtyRegion) override;

  // States
  HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
  HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
  HRESULT LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;

  // Drawing
  HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                          UINT OffsetInBytes, UINT Stride) override;
  HRESULT SetFVF(DWORD FVF) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                        UINT PrimitiveCount) override;

  // Resources
  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, void* pSharedHandle) override;
  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                        D3DPOOL Pool, IDirect3DTexture9** ppTexture, void* pSharedHandle) override;
  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, void* pSharedHandle) override;
  HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
  // On a window device the back buffer is the window's until Present; read it before Present
  // (after it, GL leaves the window's back buffer undefined). Offscreen it stays as drawn.
  HRESULT GetBackBufferData(IDirect3DSurface9* pDestSurface) override;
  HRESULT ResizeBackBuffer(UINT Width, UINT Height) override;

  // For the resources: their GL objects belong to this device's context.
  bool MakeCurrent() { return m_host->MakeCurrent(); }
  // A resource being destroyed: drop every binding that still points at it.
  void ForgetResource(const void* resource);

  bool UsesClipControl() const { return m_depthRange == DepthRange::kClipControl; }

 private:
  static constexpr DWORD kMaxLights = 8;
  static constexpr DWORD kMaxStages = 8;
  static constexpr DWORD kRenderStateCount = 256;
  static constexpr DWORD kStageStateCount = 33;
  static constexpr DWORD kSamplerStateCount = 14;

  // Which groups of uniforms (kept per program variant) and of GL state (kept per context)
  // changed since they were last sent.
  enum Dirty : std::uint32_t {
    kDirtyTransforms = 1u << 0,
    kDirtyLight = 1u << 1,
    kDirtyMaterial = 1u << 2,
    kDirtyLightingStates = 1u << 3,
    kDirtyProgramAll = 0x0Fu,
    kDirtyRaster = 1u << 5,
    kDirtySampler = 1u << 6,
    kDirtyAll = 0x7Fu,
  };

  // A program for one combination of vertex inputs, lighting and fragment-stage states, built
  // the first time it is drawn.
  struct Variant {
    std::uint64_t key = 0;
    FixedFunctionProgram program;
    std::uint32_t dirty = kDirtyProgramAll;
  };
  static constexpr int kMaxVariants = 16;

  GlDevice(IDirect3D9* d3d, std::unique_ptr<GlSurfaceHost> host, UINT width, UINT height,
           const D3DPRESENT_PARAMETERS& pp);
  ~GlDevice() override;

  HRESULT InitGl();
  void SetDefaultStates();
  // Makes the context current and binds the framebuffer this frame draws into; false when the
  // context is gone.
  bool BindFrameTarget();
  bool EnsureOffscreenTarget();
  void ApplyRasterState();
  void ApplySamplerState();
  // The variant for the current stage and specular states, made current; null if it cannot
  // be built.
  Variant* SelectVariant();
  void MarkProgramsDirty(std::uint32_t groups);
  void UploadTransforms(const FixedFunctionProgram& p);
  // The light that is lit: the lowest-numbered enabled one, or none.
  const D3DLIGHT9* LitLight() const;
  void UploadLight(const FixedFunctionProgram& p);
  void UploadMaterial(const FixedFunctionProgram& p);
  void UploadLightingStates(const FixedFunctionProgram& p);
  void CheckGlError(const char* where);

  // Context first: it must outlive every GL object below.
  std::unique_ptr<GlSurfaceHost> m_host;
  IDirect3D9* m_d3d;
  UINT m_width;
  UINT m_height;
  GLint m_maxRenderbuffer = 0;
  bool m_autoDepth;
  bool m_depth16;
  bool m_pacePresents;  // D3DPRESENT_INTERVAL_DEFAULT / ONE on a window

  DepthRange m_depthRange = DepthRange::kShaderRemap;
  Variant m_variants[kMaxVariants];
  int m_variantCount = 0;
  Variant* m_currentVariant = nullptr;
  GlVertexArray m_vao;
  GlSampler m_sampler;
  GlFramebuffer m_fbo;
  GlRenderbuffer m_colorBuffer;
  GlRenderbuffer m_depthBuffer;
  GLint m_maxTextureSize = 0;
  bool m_defaultHasDepth = false;
  bool m_defaultHasStencil = false;  // unused by the device, but cleared with the depth
  GLuint m_target = 0;               // the framebuffer the back buffer lives in
  bool m_frameOpen = false;          // m_target was chosen for the frame under way

  // Device state
  DWORD m_renderStates[kRenderStateCount] = {};
  DWORD m_stageStates[kMaxStages][kStageStateCount] = {};
  DWORD m_samplerStates[kMaxStages][kSamplerStateCount] = {};
  D3DXMATRIX m_world;
  D3DXMATRIX m_view;
  D3DXMATRIX m_projection;
  D3DLIGHT9 m_lights[kMaxLights] = {};
  bool m_lightSet[kMaxLights] = {};
  bool m_lightEnabled[kMaxLights] = {};
  D3DMATERIAL9 m_material = {};
  GlTexture* m_texture = nullptr;  // not counted: a texture unbinds itself when destroyed
  GlVertexBuffer* m_stream = nullptr;
  UINT m_streamOffset = 0;
  UINT m_streamStride = 0;
  DWORD m_fvf = 0;
  bool m_inScene = false;
  std::uint32_t m_dirty = kDirtyRaster | kDirtySampler;  // context state; uniforms: per variant
  bool m_hasNormal = false;  // the current vertex format's inputs, for the program variant
  bool m_hasDiffuse = false;

  // What the vertex array currently points at.
  const GlVertexBuffer* m_attribBuffer = nullptr;
  UINT m_attribOffset = 0;
  UINT m_attribStride = 0;
  DWORD m_attribFvf = 0;

  PresentPacer m_pacer;
};

}  // namespace qrx::gl
