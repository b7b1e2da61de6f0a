// IDirect3DDevice9 over OpenGL 3.3 core: the fixed-function state the saver sets, drawn by one
// GLSL program, into a window's framebuffer or an offscreen framebuffer object.
// Depends on gl_context.h (where the context lives), gl_shaders.h and gl_resources.h.
//
// Index: gl_device.cpp   creation, render targets, Clear/BeginScene/EndScene/Present, read-backs
//        gl_device_state.cpp  Set*/Get* states and resource creation
//        gl_device_draw.cpp   DrawPrimitive: pushing the state to GL
//        gl_device_frame.cpp  the frame kept until Present, drawn and shown where it changed
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/gl/gl_context.h"
#include "platform/d3d9/gl/gl_damage.h"
#include "platform/d3d9/gl/gl_frame_record.h"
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
  // A resource about to change (locked for writing): a draw kept for Present that uses it is
  // drawn now, with what it holds now.
  void BeforeResourceChange(const void* resource);
  // A resource being destroyed: drop every binding that still points at it.
  void ForgetResource(const void* resource);

  bool UsesClipControl() const { return m_depthRange == DepthRange::kClipControl; }
  // The last frame Present drew: whole, or only the damage's rectangles (none when nothing
  // changed).
  bool LastFrameWhole() const { return m_frameWhole; }
  const DamageRegion& LastDamage() const { return m_damage; }

 private:
  static constexpr DWORD kMaxLights = 8;
  static constexpr DWORD kMaxStages = 8;
  static constexpr DWORD kRenderStateCount = 256;
  static constexpr DWORD kStageStateCount = 33;
  static constexpr DWORD kSamplerStateCount = 14;

  // A program for one combination of vertex inputs, lighting and fragment-stage states, built
  // the first time it is drawn, with the uniform values it was last given.
  struct Variant {
    std::uint64_t key = 0;
    FixedFunctionProgram program;
    bool uploaded = false;
    D3DMATRIX world{}, view{}, projection{};
    D3DLIGHT9 light{};
    D3DMATERIAL9 material{};
    DWORD ambient = 0;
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
  void ApplyRasterState(const DrawState& s);
  void ApplySamplerState(const DrawState& s);
  // The device's current state as a draw of the stream's vertices would use it.
  void CaptureState(D3DPRIMITIVETYPE type, UINT start, UINT primitives, DrawState* s) const;
  // Its render, stage and sampler states alone.
  void CaptureStates(DrawState* s) const;
  // The variant for the draw's inputs and states, made current; null if it cannot be built.
  Variant* SelectVariant(const DrawState& s, bool hasNormal, bool hasDiffuse);
  void UploadTransforms(const FixedFunctionProgram& p, const DrawState& s);
  // The light that is lit: the lowest-numbered enabled one, or none.
  const D3DLIGHT9* LitLight() const;
  void UploadLight(const FixedFunctionProgram& p, const DrawState& s);
  void UploadMaterial(const FixedFunctionProgram& p, const DrawState& s);
  void UploadLightingStates(const FixedFunctionProgram& p, const DrawState& s);
  // Pushes a draw's states to GL and draws it, into whatever scissor is set.
  void Execute(const DrawRecord& r);
  // A clear of the whole back buffer, or of pRects; within the scissor set when `scissored`.
  void ExecuteClear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                    bool scissored);
  // Draws what the frame kept: all of it where the previous frame's pixels cannot be relied on,
  // else only the draws over the damage, each rectangle cleared and drawn within its scissor.
  void ReplayFrame();
  // Draws what the frame has kept so far, whole, and draws the rest of it at once.
  void FlushToImmediate();
  // Shows the frame in the window: the damaged rectangles or all of it.
  void PresentToWindow();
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
  bool m_tracking;      // frames draw only what changed (off: a test's reference)
  bool m_copyPresents = false;  // the window shows rectangles of its back buffer, which stays
  bool m_swapKeepsBackBuffer = false;  // workaround unknown-back-buffer switched off
  bool m_ownFramebuffer = false;  // frames drawn into our framebuffer, copied whole to the window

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
  int m_windowWidth = 0, m_windowHeight = 0;  // the window's size at this frame's start

  // The frame's draws, kept until Present when it began with a full clear (recording), or drawn
  // as they come (immediate). Both lists keep their storage from frame to frame.
  enum class FrameMode { kIdle, kRecording, kImmediate };
  FrameMode m_mode = FrameMode::kIdle;
  FrameClear m_clear;
  std::vector<DrawRecord> m_draws;
  DrawRecord m_immediate;
  // The last recorded frame, which m_target holds while m_previousValid.
  std::vector<DrawRecord> m_previousDraws;
  FrameClear m_previousClear;
  bool m_previousValid = false;
  GLuint m_previousTarget = 0;
  int m_previousWindowWidth = 0, m_previousWindowHeight = 0;
  // One rectangle round all the damage: where the turning glyph and the second hand change
  // together, two or four rectangles drew the draws over both twice and cost 8 % more a frame
  // (1920x1080 in a window: 3.4-3.5 ms against 3.7; mid-second frames the same, 0.9 ms).
  DamageRegion m_damage{1};
  bool m_frameWhole = true;  // the last replayed frame was drawn whole
  bool m_swapPresent = true;  // ... and goes to the window by a swap
  bool m_swappedOnce = false;
  DWORD m_keyStates[kRenderStateCount] = {};  // a draw's render states where the keys read them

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
  // The context's raster and sampler states as last set from a draw.
  bool m_rasterValid = false;
  DWORD m_appliedRaster[kRasterStateCount] = {};
  bool m_samplerValid = false;
  DWORD m_appliedSampler[kDrawSamplerStateCount] = {};
  bool m_hasNormal = false;  // the vertex array's inputs, for the program variant
  bool m_hasDiffuse = false;

  // What the vertex array currently points at.
  const GlVertexBuffer* m_attribBuffer = nullptr;
  UINT m_attribOffset = 0;
  UINT m_attribStride = 0;
  DWORD m_attribFvf = 0;

  PresentPacer m_pacer;
};

}  // namespace qrx::gl
