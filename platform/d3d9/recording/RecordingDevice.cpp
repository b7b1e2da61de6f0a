// The recording device: its log, states, frame and drawing calls. The resources it serves are in
// RecordingResources.cpp.
// Sections: Bookkeeping (log, injected failures) | Frame | States | Drawing
#include "RecordingDevice.h"

#include <algorithm>

namespace {

// The value Transform gives for a state that was never set.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace

// ---- Bookkeeping --------------------------------------------------------------------------------

const char* RecordedCallName(RecordedCall call) {
  // With no default label, a compiler that checks enum switches can point out a new call left
  // without a name.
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
    case RecordedCall::ResizeBackBuffer:
      return "ResizeBackBuffer";
    case RecordedCall::Release:
      return "Release";
  }
  return "?";
}

// Gives the caller a fresh record to fill in. The reference points into the log and holds only
// until the next recorded call, which may move the vector's storage, or until the log is cleared.
// With recording off it is a per-thread scratch record, reset each time so no earlier arguments
// linger; callers can therefore write to it, and read back from it, without checking the switch.
TRecord& CRecordingDevice::Record(RecordedCall call) {
  static thread_local TRecord scratch{RecordedCall::Clear};
  if (!m_bRecording) {
    scratch = TRecord{call};
    return scratch;
  }
  m_log.push_back(TRecord{call});
  return m_log.back();
}

TRecord& CRecordingDevice::Record(RecordedCall call, DWORD a0, DWORD a1, DWORD a2, DWORD a3) {
  TRecord& r = Record(call);
  r.args[0] = a0;
  r.args[1] = a1;
  r.args[2] = a2;
  r.args[3] = a3;
  return r;
}

// Copies the records, so the result outlives later calls and ClearLog.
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

// Each true answer uses up one injected failure; at zero or below, creations go through.
bool CRecordingDevice::ConsumeCreationFailure() {
  if (m_nFailCreations <= 0) return false;
  --m_nFailCreations;
  return true;
}

// Counts down the locks to let through first, then the failures. After FailNextLocks(2, 3) three
// locks succeed, the next two fail and later ones succeed again. With no failures left, the first
// count is not touched.
bool CRecordingDevice::ConsumeLockFailure() {
  if (m_nFailLocks <= 0) return false;
  if (m_nLocksBeforeFailing > 0) {
    --m_nLocksBeforeFailing;
    return false;
  }
  --m_nFailLocks;
  return true;
}

// An unset state answers identity without adding an entry to the map.
D3DMATRIX CRecordingDevice::Transform(D3DTRANSFORMSTATETYPE state) const {
  auto it = m_transforms.find(state);
  return it == m_transforms.end() ? Identity() : it->second;
}

// A null `value` just asks whether the state was set; when it was not, `*value` stays as it was.
bool CRecordingDevice::RenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  auto it = m_renderStates.find(state);
  if (it == m_renderStates.end()) return false;
  if (value) *value = it->second;
  return true;
}

ULONG CRecordingDevice::AddRef() { return ++m_nRefs; }
ULONG CRecordingDevice::Release() {
  TRecord& r = Record(RecordedCall::Release);
  // Converted to the interface first, so the stored address compares equal to the pointer a caller
  // of the device holds.
  r.object = static_cast<IDirect3DDevice9*>(this);
  // The test keeps the unsigned count from wrapping: a Release at zero records and returns 0.
  r.args[0] = m_nRefs > 0 ? --m_nRefs : 0;
  return r.args[0];
}

// ---- Frame --------------------------------------------------------------------------------------

HRESULT CRecordingDevice::Clear(DWORD Count, const RECT* /*pRects*/, DWORD Flags, D3DCOLOR Color,
                                float /*Z*/, DWORD Stencil) {
  // Neither the rectangles nor Z are kept; a test sees only how many rectangles were passed.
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
  // Runs after the record is in the log, so the hook already finds this Present there. No record
  // reference is held across it, so the hook may itself call the device.
  if (m_onPresent) m_onPresent();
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
  // Kept apart from the log, so RenderState still answers after ClearLog or with recording off.
  m_renderStates[State] = Value;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  TRecord& r = Record(RecordedCall::SetTransform);
  r.args[0] = State;
  // A null matrix is logged as a failed call and leaves the earlier transform in force.
  if (!pMatrix) return r.result = D3DERR_INVALIDCALL;
  r.matrix = *pMatrix;
  m_transforms[State] = *pMatrix;
  return D3D_OK;
}

// The log receives the same matrix as the caller, so a test can see what was read at that moment
// even if the transform changes later.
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

HRESULT CRecordingDevice::ResizeBackBuffer(UINT Width, UINT Height) {
  Record(RecordedCall::ResizeBackBuffer, Width, Height, 0, 0);
  // The record keeps the sizes as asked for, zeros included, while the viewport changes only on
  // non-zero sides: (800, 0) on the initial 640 x 480 gives 800 x 480.
  if (Width != 0) m_viewport.Width = Width;
  if (Height != 0) m_viewport.Height = Height;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  TRecord& r = Record(RecordedCall::SetLight);
  r.args[0] = Index;
  if (!pLight) return r.result = D3DERR_INVALIDCALL;
  // The light is held by its record alone; with recording off nothing of it remains.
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
  // One copy goes to the log as history, the other answers CurrentMaterial whatever the recording
  // switch says.
  r.material = m_material = *pMaterial;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  TRecord& r = Record(RecordedCall::SetTexture);
  r.args[0] = Stage;
  // Only the address is noted. No reference is taken, so binding a texture does not change its
  // count, and null is recorded like any other value.
  r.object = pTexture;
  return D3D_OK;
}

HRESULT CRecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                               DWORD Value) {
  // Unlike render states, stage and sampler states have no current value to ask for: a test has to
  // find the last matching record.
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
  // The offset comes before the stride, in the order of the call's own parameters; the buffer goes
  // in `object`, again without a reference.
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
  // Nothing is drawn or checked against the bound buffer, so any range succeeds. What a draw used
  // follows from the records before it: the latest stream source, vertex format, textures and
  // states.
  TRecord& r = Record(RecordedCall::DrawPrimitive);
  r.args[0] = PrimitiveType;
  r.args[1] = StartVertex;
  r.args[2] = PrimitiveCount;
  return D3D_OK;
}
