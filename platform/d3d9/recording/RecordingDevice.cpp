// The recording device.
// Sections: Resources (storage, reference counts, locks) | Bookkeeping (log, counts, injected
// failures) | Frame | States | Drawing | Resources created by the device
#include "RecordingDevice.h"

#include <algorithm>
#include <cstring>

// ---- Resources ----------------------------------------------------------------------------------

namespace {

// A resource's bytes. Like the real thing they start undefined: not zero-filling them keeps the
// device from dominating the timings of what is built on it.
class CStorage {
 public:
  explicit CStorage(size_t size) : m_data(new BYTE[size]), m_size(size) {}
  BYTE* data() { return m_data.get(); }
  const BYTE* data() const { return m_data.get(); }
  size_t size() const { return m_size; }
  BYTE& operator[](size_t i) { return m_data[i]; }
  void Free() {
    m_data.reset();
    m_size = 0;
  }

 private:
  std::unique_ptr<BYTE[]> m_data;
  size_t m_size;
};

}  // namespace

struct CRecordingDevice::TResource {
  enum Kind { kVertexBuffer, kTexture, kSurface };

  TResource(CRecordingDevice* device, Kind kind, size_t bytes, UINT pitch)
      : m_device(device), m_kind(kind), m_bytes(bytes), m_pitch(pitch) {}
  virtual ~TResource() = default;

  ULONG DoAddRef() { return m_bDead ? 0 : ++m_nRefs; }
  // self: the interface the caller released, as the log names it.
  ULONG DoRelease(const void* self) {
    TRecord& r = m_device->Record(RecordedCall::Release);
    r.object = self;
    if (m_bDead) {
      ++m_device->m_nOverReleases;
      return 0;
    }
    if (--m_nRefs == 0) {
      m_bDead = true;
      m_nLocks = 0;
      m_bytes.Free();
    }
    r.args[0] = m_nRefs;
    return m_nRefs;
  }
  HRESULT DoLock(void** ppData) {
    if (ppData) *ppData = nullptr;
    if (m_bDead || !ppData || m_device->ConsumeLockFailure()) return D3DERR_INVALIDCALL;
    ++m_nLocks;
    *ppData = m_bytes.data();
    return D3D_OK;
  }
  HRESULT DoUnlock() {
    if (m_bDead || m_nLocks == 0) return D3DERR_INVALIDCALL;
    --m_nLocks;
    return D3D_OK;
  }

  CRecordingDevice* m_device;
  Kind m_kind;
  CStorage m_bytes;
  UINT m_pitch;
  ULONG m_nRefs = 1;
  int m_nLocks = 0;
  bool m_bDead = false;
};

namespace {

using TResource = CRecordingDevice::TResource;

struct CRecVertexBuffer final : IDirect3DVertexBuffer9, TResource {
  CRecVertexBuffer(CRecordingDevice* device, UINT length)
      : TResource(device, kVertexBuffer, length, 0) {}
  ULONG AddRef() override { return DoAddRef(); }
  ULONG Release() override { return DoRelease(static_cast<IDirect3DVertexBuffer9*>(this)); }
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD /*Flags*/) override {
    if (OffsetToLock > m_bytes.size() || SizeToLock > m_bytes.size() - OffsetToLock) {
      if (ppbData) *ppbData = nullptr;
      return D3DERR_INVALIDCALL;
    }
    HRESULT hr = DoLock(ppbData);
    if (SUCCEEDED(hr)) *ppbData = static_cast<BYTE*>(*ppbData) + OffsetToLock;
    return hr;
  }
  HRESULT Unlock() override { return DoUnlock(); }
};

struct CRecSurface final : IDirect3DSurface9, TResource {
  CRecSurface(CRecordingDevice* device, UINT width, UINT height)
      : TResource(device, kSurface, size_t{width} * height * 4, width * 4) {}
  ULONG AddRef() override { return DoAddRef(); }
  ULONG Release() override { return DoRelease(static_cast<IDirect3DSurface9*>(this)); }
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* /*pRect*/, DWORD /*Flags*/) override {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    HRESULT hr = DoLock(&pLockedRect->pBits);
    pLockedRect->Pitch = SUCCEEDED(hr) ? static_cast<INT>(m_pitch) : 0;
    return hr;
  }
  HRESULT UnlockRect() override { return DoUnlock(); }
};

struct CRecTexture final : IDirect3DTexture9, TResource {
  CRecTexture(CRecordingDevice* device, UINT width, UINT height)
      : TResource(device, kTexture, size_t{width} * height * 4, width * 4) {}
  ULONG AddRef() override { return DoAddRef(); }
  ULONG Release() override { return DoRelease(static_cast<IDirect3DBaseTexture9*>(this)); }
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* /*pRect*/,
                   DWORD /*Flags*/) override {
    if (!pLockedRect || Level != 0) return D3DERR_INVALIDCALL;
    HRESULT hr = DoLock(&pLockedRect->pBits);
    pLockedRect->Pitch = SUCCEEDED(hr) ? static_cast<INT>(m_pitch) : 0;
    return hr;
  }
  HRESULT UnlockRect(UINT Level) override { return Level == 0 ? DoUnlock() : D3DERR_INVALIDCALL; }
};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace

// ---- Bookkeeping --------------------------------------------------------------------------------

const char* RecordedCallName(RecordedCall call) {
  switch (call) {
    case RecordedCall::Clear:
      return "Clear";
    case RecordedCall::BeginScene:
      return "BeginScene";
    case RecordedCall::EndScene:
      return "EndScene";
    case RecordedCall::Present:
      return "Present";
    case RecordedCall::GetDeviceCaps:
      return "GetDeviceCaps";
    case RecordedCall::SetRenderState:
      return "SetRenderState";
    case RecordedCall::SetTransform:
      return "SetTransform";
    case RecordedCall::GetTransform:
      return "GetTransform";
    case RecordedCall::GetViewport:
      return "GetViewport";
    case RecordedCall::SetLight:
      return "SetLight";
    case RecordedCall::LightEnable:
      return "LightEnable";
    case RecordedCall::SetMaterial:
      return "SetMaterial";
    case RecordedCall::SetTexture:
      return "SetTexture";
    case RecordedCall::SetTextureStageState:
      return "SetTextureStageState";
    case RecordedCall::SetSamplerState:
      return "SetSamplerState";
    case RecordedCall::SetStreamSource:
      return "SetStreamSource";
    case RecordedCall::SetFVF:
      return "SetFVF";
    case RecordedCall::DrawPrimitive:
      return "DrawPrimitive";
    case RecordedCall::CreateVertexBuffer:
      return "CreateVertexBuffer";
    case RecordedCall::CreateTexture:
      return "CreateTexture";
    case RecordedCall::CreateOffscreenPlainSurface:
      return "CreateOffscreenPlainSurface";
    case RecordedCall::GetFrontBufferData:
      return "GetFrontBufferData";
    case RecordedCall::GetBackBufferData:
      return "GetBackBufferData";
    case RecordedCall::Release:
      return "Release";
  }
  return "?";
}

CRecordingDevice::CRecordingDevice() = default;
CRecordingDevice::~CRecordingDevice() = default;

TRecord& CRecordingDevice::Record(RecordedCall call) {
  static thread_local TRecord scratch{RecordedCall::Clear};
  if (!m_bRecording) {
    scratch = TRecord{call};
    return scratch;
  }
  m_log.push_back(TRecord{call});
  return m_log.back();
}

std::vector<TRecord> CRecordingDevice::Calls(RecordedCall call) const {
  std::vector<TRecord> out;
  for (const TRecord& r : m_log)
    if (r.call == call) out.push_back(r);
  return out;
}

size_t CRecordingDevice::CountCalls(RecordedCall call) const {
  return static_cast<size_t>(std::count_if(m_log.begin(), m_log.end(),
                                           [call](const TRecord& r) { return r.call == call; }));
}

int CRecordingDevice::LiveObjects() const {
  return static_cast<int>(
      std::count_if(m_objects.begin(), m_objects.end(), [](const auto& o) { return !o->m_bDead; }));
}

int CRecordingDevice::LiveVertexBuffers() const {
  return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(), [](const auto& o) {
    return !o->m_bDead && o->m_kind == TResource::kVertexBuffer;
  }));
}

int CRecordingDevice::OpenLocks() const {
  int n = 0;
  for (const auto& o : m_objects) n += o->m_nLocks;
  return n;
}

bool CRecordingDevice::ConsumeCreationFailure() {
  if (m_nFailCreations <= 0) return false;
  --m_nFailCreations;
  return true;
}

bool CRecordingDevice::ConsumeLockFailure() {
  if (m_nFailLocks <= 0) return false;
  if (m_nLocksBeforeFailing > 0) {
    --m_nLocksBeforeFailing;
    return false;
  }
  --m_nFailLocks;
  return true;
}

D3DMATRIX CRecordingDevice::Transform(D3DTRANSFORMSTATETYPE state) const {
  auto it = m_transforms.find(state);
  return it == m_transforms.end() ? Identity() : it->second;
}

bool CRecordingDevice::RenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  auto it = m_renderStates.find(state);
  if (it == m_renderStates.end()) return false;
  if (value) *value = it->second;
  return true;
}

std::span<const BYTE> CRecordingDevice::VertexBufferBytes(
    const IDirect3DVertexBuffer9* buffer) const {
  for (const auto& o : m_objects) {
    if (o->m_kind != TResource::kVertexBuffer) continue;
    if (static_cast<const IDirect3DVertexBuffer9*>(static_cast<const CRecVertexBuffer*>(o.get())) ==
        buffer)
      return {o->m_bytes.data(), o->m_bytes.size()};
  }
  return {};
}

ULONG CRecordingDevice::AddRef() { return ++m_nRefs; }
ULONG CRecordingDevice::Release() {
  TRecord& r = Record(RecordedCall::Release);
  r.object = static_cast<IDirect3DDevice9*>(this);
  r.args[0] = m_nRefs > 0 ? --m_nRefs : 0;
  return r.args[0];
}

// ---- Frame --------------------------------------------------------------------------------------

HRESULT CRecordingDevice::Clear(DWORD Count, const RECT* /*pRects*/, DWORD Flags, D3DCOLOR Color,
                                float /*Z*/, DWORD Stencil) {
  TRecord& r = Record(RecordedCall::Clear);
  r.args[0] = Count;
  r.args[1] = Flags;
  r.args[2] = Color;
  r.args[3] = Stencil;
  return D3D_OK;
}

HRESULT CRecordingDevice::BeginScene() {
  Record(RecordedCall::BeginScene);
  return D3D_OK;
}

HRESULT CRecordingDevice::EndScene() {
  Record(RecordedCall::EndScene);
  return D3D_OK;
}

HRESULT CRecordingDevice::Present(const RECT*, const RECT*, HWND, const void*) {
  Record(RecordedCall::Present);
  return D3D_OK;
}

// ---- States -------------------------------------------------------------------------------------

HRESULT CRecordingDevice::GetDeviceCaps(D3DCAPS9* pCaps) {
  Record(RecordedCall::GetDeviceCaps);
  if (!pCaps) return D3DERR_INVALIDCALL;
  *pCaps = D3DCAPS9{D3DDEVTYPE_HAL, 0, D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 8192, 8192, 8};
  return D3D_OK;
}

HRESULT CRecordingDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  TRecord& r = Record(RecordedCall::SetRenderState);
  r.args[0] = State;
  r.args[1] = Value;
  m_renderStates[State] = Value;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  TRecord& r = Record(RecordedCall::SetTransform);
  r.args[0] = State;
  if (!pMatrix) return r.result = D3DERR_INVALIDCALL;
  r.matrix = *pMatrix;
  m_transforms[State] = *pMatrix;
  return D3D_OK;
}

HRESULT CRecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  TRecord& r = Record(RecordedCall::GetTransform);
  r.args[0] = State;
  if (!pMatrix) return r.result = D3DERR_INVALIDCALL;
  *pMatrix = r.matrix = Transform(State);
  return D3D_OK;
}

HRESULT CRecordingDevice::GetViewport(D3DVIEWPORT9* pViewport) {
  Record(RecordedCall::GetViewport);
  if (!pViewport) return D3DERR_INVALIDCALL;
  *pViewport = m_viewport;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  TRecord& r = Record(RecordedCall::SetLight);
  r.args[0] = Index;
  if (!pLight) return r.result = D3DERR_INVALIDCALL;
  r.light = *pLight;
  return D3D_OK;
}

HRESULT CRecordingDevice::LightEnable(DWORD Index, BOOL Enable) {
  TRecord& r = Record(RecordedCall::LightEnable);
  r.args[0] = Index;
  r.args[1] = static_cast<DWORD>(Enable);
  return D3D_OK;
}

HRESULT CRecordingDevice::SetMaterial(const D3DMATERIAL9* pMaterial) {
  TRecord& r = Record(RecordedCall::SetMaterial);
  if (!pMaterial) return r.result = D3DERR_INVALIDCALL;
  r.material = m_material = *pMaterial;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  TRecord& r = Record(RecordedCall::SetTexture);
  r.args[0] = Stage;
  r.object = pTexture;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                               DWORD Value) {
  TRecord& r = Record(RecordedCall::SetTextureStageState);
  r.args[0] = Stage;
  r.args[1] = Type;
  r.args[2] = Value;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  TRecord& r = Record(RecordedCall::SetSamplerState);
  r.args[0] = Sampler;
  r.args[1] = Type;
  r.args[2] = Value;
  return D3D_OK;
}

// ---- Drawing ------------------------------------------------------------------------------------

HRESULT CRecordingDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                          UINT OffsetInBytes, UINT Stride) {
  TRecord& r = Record(RecordedCall::SetStreamSource);
  r.args[0] = StreamNumber;
  r.args[1] = OffsetInBytes;
  r.args[2] = Stride;
  r.object = pStreamData;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetFVF(DWORD FVF) {
  Record(RecordedCall::SetFVF).args[0] = FVF;
  return D3D_OK;
}

HRESULT CRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                        UINT PrimitiveCount) {
  TRecord& r = Record(RecordedCall::DrawPrimitive);
  r.args[0] = PrimitiveType;
  r.args[1] = StartVertex;
  r.args[2] = PrimitiveCount;
  return D3D_OK;
}

// ---- Resources created by the device ------------------------------------------------------------

HRESULT CRecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                             IDirect3DVertexBuffer9** ppVertexBuffer, void*) {
  TRecord& r = Record(RecordedCall::CreateVertexBuffer);
  r.args[0] = Length;
  r.args[1] = Usage;
  r.args[2] = FVF;
  r.args[3] = Pool;
  if (!ppVertexBuffer || Length == 0) return r.result = D3DERR_INVALIDCALL;
  *ppVertexBuffer = nullptr;
  if (ConsumeCreationFailure()) return r.result = D3DERR_OUTOFVIDEOMEMORY;
  auto buffer = std::make_unique<CRecVertexBuffer>(this, Length);
  *ppVertexBuffer = buffer.get();
  r.object = buffer.get();
  m_objects.push_back(std::move(buffer));
  return D3D_OK;
}

HRESULT CRecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                        D3DFORMAT Format, D3DPOOL /*Pool*/,
                                        IDirect3DTexture9** ppTexture, void*) {
  TRecord& r = Record(RecordedCall::CreateTexture);
  r.args[0] = Width;
  r.args[1] = Height;
  r.args[2] = Usage;
  r.args[3] = Format;
  if (!ppTexture || Width == 0 || Height == 0 || Levels > 1) return r.result = D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (ConsumeCreationFailure()) return r.result = D3DERR_OUTOFVIDEOMEMORY;
  auto texture = std::make_unique<CRecTexture>(this, Width, Height);
  *ppTexture = texture.get();
  r.object = static_cast<IDirect3DBaseTexture9*>(texture.get());
  m_objects.push_back(std::move(texture));
  return D3D_OK;
}

HRESULT CRecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                                      void*) {
  TRecord& r = Record(RecordedCall::CreateOffscreenPlainSurface);
  r.args[0] = Width;
  r.args[1] = Height;
  r.args[2] = Format;
  r.args[3] = Pool;
  if (!ppSurface || Width == 0 || Height == 0) return r.result = D3DERR_INVALIDCALL;
  *ppSurface = nullptr;
  if (ConsumeCreationFailure()) return r.result = D3DERR_OUTOFVIDEOMEMORY;
  auto surface = std::make_unique<CRecSurface>(this, Width, Height);
  *ppSurface = surface.get();
  r.object = surface.get();
  m_objects.push_back(std::move(surface));
  return D3D_OK;
}

HRESULT CRecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  TRecord& r = Record(RecordedCall::GetFrontBufferData);
  r.args[0] = iSwapChain;
  r.object = pDestSurface;
  if (!pDestSurface) return r.result = D3DERR_INVALIDCALL;
  if (FAILED(m_hrFrontBuffer)) return r.result = m_hrFrontBuffer;
  auto* surface = static_cast<CRecSurface*>(pDestSurface);
  for (size_t i = 0; i + 4 <= surface->m_bytes.size(); i += 4)
    std::memcpy(&surface->m_bytes[i], &m_clrFrontBuffer, 4);
  return D3D_OK;
}

HRESULT CRecordingDevice::GetBackBufferData(IDirect3DSurface9* pDestSurface) {
  TRecord& r = Record(RecordedCall::GetBackBufferData);
  r.object = pDestSurface;
  return pDestSurface ? D3D_OK : (r.result = D3DERR_INVALIDCALL);
}
