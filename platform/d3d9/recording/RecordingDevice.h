// A device for tests: implements IDirect3DDevice9 with no window and no GPU. It records every
// call with the arguments that matter, keeps transforms and states, and serves resources from CPU
// memory. Depends on the device API (platform/d3d9/d3d9.h) and the standard library only.
#pragma once

#include <map>
#include <memory>
#include <functional>
#include <span>
#include <vector>

#include "platform/d3d9/d3d9.h"

// Which device method a record stands for.
enum class RecordedCall {
  Clear,
  BeginScene,
  EndScene,
  Present,
  GetDeviceCaps,
  SetRenderState,
  SetTransform,
  GetTransform,
  GetViewport,
  SetLight,
  LightEnable,
  SetMaterial,
  SetTexture,
  SetTextureStageState,
  SetSamplerState,
  SetStreamSource,
  SetFVF,
  DrawPrimitive,
  CreateVertexBuffer,
  CreateTexture,
  CreateOffscreenPlainSurface,
  GetFrontBufferData,
  GetBackBufferData,
  ResizeBackBuffer,  // args[0], args[1]: the sizes asked for
  Release,  // of a resource or of the device itself: object, and the references left in args[0]
};

const char* RecordedCallName(RecordedCall call);

// One recorded call. The integer arguments are kept in order in `args` (states and their values,
// stage, stream, offset, stride, primitive type, start vertex, count, sizes ...); matrices,
// materials, lights and object pointers have fields of their own.
struct TRecord {
  RecordedCall call;
  DWORD args[4] = {0, 0, 0, 0};
  D3DMATRIX matrix{};            // SetTransform: the matrix set; GetTransform: the matrix returned
  D3DMATERIAL9 material{};       // SetMaterial
  D3DLIGHT9 light{};             // SetLight
  const void* object = nullptr;  // SetStreamSource, SetTexture, Create*: the resource
  HRESULT result = D3D_OK;
};

class CRecordingDevice : public IDirect3DDevice9 {
 public:
  CRecordingDevice();
  ~CRecordingDevice() override;
  CRecordingDevice(const CRecordingDevice&) = delete;
  CRecordingDevice& operator=(const CRecordingDevice&) = delete;

  // ---- What tests look at -----------------------------------------------------------------------
  const std::vector<TRecord>& Log() const { return m_log; }
  void ClearLog() { m_log.clear(); }
  // Recording can be switched off (benchmarks); states and resources are still kept.
  void SetRecording(bool on) { m_bRecording = on; }
  // The calls of one kind, in order.
  std::vector<TRecord> Calls(RecordedCall call) const;
  size_t CountCalls(RecordedCall call) const;

  // Resources created and not yet released to zero references (vertex buffers, textures,
  // surfaces together, and vertex buffers alone).
  int LiveObjects() const;
  int LiveVertexBuffers() const;
  int CreatedObjects() const { return static_cast<int>(m_objects.size()); }
  // Release calls made on an object that had already reached zero references.
  int OverReleases() const { return m_nOverReleases; }
  // Locks taken and not yet unlocked, over all live resources.
  int OpenLocks() const;

  // The next n resource creations fail with D3DERR_OUTOFVIDEOMEMORY and return no object; n
  // locks of any resource, after `after` more have succeeded, fail with D3DERR_INVALIDCALL and
  // return no data.
  void FailNextCreations(int n) { m_nFailCreations = n; }
  void FailNextLocks(int n, int after = 0) {
    m_nFailLocks = n;
    m_nLocksBeforeFailing = after;
  }

  // What GetFrontBufferData writes into every pixel of its surface, and what it returns.
  void SetFrontBuffer(D3DCOLOR color, HRESULT result) {
    m_clrFrontBuffer = color;
    m_hrFrontBuffer = result;
  }

  // Transforms (identity until set), render states (absent until set), the viewport.
  D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state) const;
  bool RenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  void SetViewport(const D3DVIEWPORT9& viewport) { m_viewport = viewport; }
  const D3DMATERIAL9& CurrentMaterial() const { return m_material; }
  // The stored bytes of a vertex buffer created by this device (empty once released or when not
  // this device's).
  std::span<const BYTE> VertexBufferBytes(const IDirect3DVertexBuffer9* buffer) const;
  // Called as each Present is recorded: a test's way to let time pass while a frame is shown.
  std::function<void()> m_onPresent;

  // ---- ID3DUnknown: the device belongs to whoever made it; Release never deletes it ------------
  ULONG AddRef() override;
  ULONG Release() override;

  // ---- IDirect3DDevice9 -------------------------------------------------------------------------
  HRESULT Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                DWORD Stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                  const void* pDirtyRegion) override;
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
  HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                          UINT OffsetInBytes, UINT Stride) override;
  HRESULT SetFVF(DWORD FVF) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                        UINT PrimitiveCount) override;
  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, void* pSharedHandle) override;
  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                        D3DPOOL Pool, IDirect3DTexture9** ppTexture, void* pSharedHandle) override;
  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, void* pSharedHandle) override;
  HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
  HRESULT GetBackBufferData(IDirect3DSurface9* pDestSurface) override;
  // Sizes the viewport (0 keeps that side of it).
  HRESULT ResizeBackBuffer(UINT Width, UINT Height) override;

  // The resources share this bookkeeping; defined in the .cpp.
  struct TResource;

 private:
  TRecord& Record(RecordedCall call);
  TRecord& Record(RecordedCall call, DWORD a0, DWORD a1, DWORD a2, DWORD a3);
  // The end of a creation that passed its checks: an injected failure, or a new Resource made
  // from args, kept, recorded and handed out.
  template <class Resource, class Interface, class... Args>
  HRESULT Create(TRecord& r, Interface** out, Args... args);
  bool ConsumeCreationFailure();
  bool ConsumeLockFailure();

  std::vector<TRecord> m_log;
  bool m_bRecording = true;
  ULONG m_nRefs = 1;
  // Every resource ever created stays here until the device goes, so a Release after the last
  // one is counted instead of touching freed memory.
  std::vector<std::unique_ptr<TResource>> m_objects;
  int m_nOverReleases = 0;
  int m_nFailCreations = 0;
  int m_nFailLocks = 0;
  int m_nLocksBeforeFailing = 0;
  std::map<DWORD, D3DMATRIX> m_transforms;
  std::map<DWORD, DWORD> m_renderStates;
  D3DMATERIAL9 m_material{};
  D3DVIEWPORT9 m_viewport{0, 0, 640, 480, 0.0f, 1.0f};
  D3DCOLOR m_clrFrontBuffer = 0xFF000000;
  HRESULT m_hrFrontBuffer = D3D_OK;
};
