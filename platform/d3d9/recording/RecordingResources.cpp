// The resources of the recording device: vertex buffers, textures and surfaces kept in CPU memory,
// with their reference counts and locks, the calls that create them, and what tests count of them.
// Sections: Storage and references | Resource kinds | Counts | Creation
#include <algorithm>
#include <cstring>

#include "platform/d3d9/recording/RecordingDevice.h"

// ---- Storage and references ---------------------------------------------------------------------

namespace {

// A resource's bytes. Like the real thing they start undefined: not zero-filling them keeps the
// device from dominating the timings of what is built on it.
class CStorage {
 public:
  // Default-initialised new BYTE[size] leaves the contents undefined, so a reader has to write
  // before it reads.
  explicit CStorage(size_t size) : m_data(new BYTE[size]), m_size(size) {}
  BYTE* data() { return m_data.get(); }
  const BYTE* data() const { return m_data.get(); }
  size_t size() const { return m_size; }
  BYTE& operator[](size_t i) { return m_data[i]; }
  // Size goes to 0 together with the pointer, so later range checks and loops over size() see an
  // empty block, not a dangling one.
  void Free() {
    m_data.reset();
    m_size = 0;
  }

 private:
  std::unique_ptr<BYTE[]> m_data;
  size_t m_size;
};

}  // namespace

// One resource's state behind whichever interface it wears. The last release marks it dead and
// frees its bytes, but the object itself stays in the device's m_objects, so a pointer released
// once too often still reaches a valid object that can count the mistake.
struct CRecordingDevice::TResource {
  enum Kind { kVertexBuffer, kTexture, kSurface };

  TResource(CRecordingDevice* device, Kind kind, size_t bytes, UINT pitch)
      : m_device(device), m_kind(kind), m_bytes(bytes), m_pitch(pitch) {}
  virtual ~TResource() = default;

  // A dead resource can't be revived: the count stays at 0 and 0 is returned.
  ULONG DoAddRef() { return m_bDead ? 0 : ++m_nRefs; }
  // self: the interface the caller released, as the log names it.
  ULONG DoRelease(const void* self) {
    // Recorded before the dead check, so a surplus release shows up in the log too.
    TRecord& r = m_device->Record(RecordedCall::Release);
    r.object = self;
    if (m_bDead) {
      ++m_device->m_nOverReleases;
      return 0;
    }
    // The last reference also drops open locks, so OpenLocks() counts nothing for a dead resource.
    // Pointers handed out by earlier locks are invalid from here on.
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
    // The order matters: ConsumeLockFailure() is asked only when the resource is alive and ppData
    // is given, so a call that is invalid anyway doesn't reach it.
    if (m_bDead || !ppData || m_device->ConsumeLockFailure()) return D3DERR_INVALIDCALL;
    // Locks are counted, not exclusive: two locks succeed in a row and need two unlocks.
    ++m_nLocks;
    *ppData = m_bytes.data();
    return D3D_OK;
  }
  // A surface's or a texture's lock: its bits and its pitch.
  HRESULT DoLockRect(D3DLOCKED_RECT* pLockedRect) {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    // DoLock clears pBits before it can fail, so a failed lock leaves a null pointer and, below, a
    // pitch of 0.
    HRESULT hr = DoLock(&pLockedRect->pBits);
    pLockedRect->Pitch = SUCCEEDED(hr) ? static_cast<INT>(m_pitch) : 0;
    return hr;
  }
  HRESULT DoUnlock() {
    // Refusing an unmatched unlock keeps m_nLocks from going negative, which would hide another
    // resource's open lock in the OpenLocks() sum.
    if (m_bDead || m_nLocks == 0) return D3DERR_INVALIDCALL;
    --m_nLocks;
    return D3D_OK;
  }

  CRecordingDevice* m_device;
  Kind m_kind;
  CStorage m_bytes;
  // Bytes from one row to the next; 0 for vertex buffers, which have no rows.
  UINT m_pitch;
  // Starts at 1: the reference that the creating caller owns.
  ULONG m_nRefs = 1;
  int m_nLocks = 0;
  bool m_bDead = false;
};

// ---- Resource kinds -----------------------------------------------------------------------------

namespace {

using TResource = CRecordingDevice::TResource;

// A resource's references, logged under the interface it was made as.
template <class Interface>
struct TRecResource : Interface, TResource {
  using TResource::TResource;
  ULONG AddRef() override { return DoAddRef(); }
  // The cast gives the address the caller holds, the same one Create() logs, so a release can be
  // matched with its creation.
  ULONG Release() override { return DoRelease(static_cast<Interface*>(this)); }
};

struct CRecVertexBuffer final : TRecResource<IDirect3DVertexBuffer9> {
  CRecVertexBuffer(CRecordingDevice* device, UINT length)
      : TRecResource(device, kVertexBuffer, length, 0) {}
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD /*Flags*/) override {
    // Compared by subtraction because the UINT sum could wrap: offset 8 with size 0xFFFFFFFF adds
    // up to 7 and would pass on a 16-byte buffer, whereas 0xFFFFFFFF > 16 - 8 is refused. A size
    // of 0 passes at any offset up to the end.
    if (OffsetToLock > m_bytes.size() || SizeToLock > m_bytes.size() - OffsetToLock) {
      if (ppbData) *ppbData = nullptr;
      return D3DERR_INVALIDCALL;
    }
    HRESULT hr = DoLock(ppbData);
    // DoLock yields the start of the storage; the offset is applied only on success, when the
    // pointer isn't null.
    if (SUCCEEDED(hr)) *ppbData = static_cast<BYTE*>(*ppbData) + OffsetToLock;
    return hr;
  }
  HRESULT Unlock() override { return DoUnlock(); }
};

struct CRecSurface final : TRecResource<IDirect3DSurface9> {
  // Four bytes a pixel whatever format was asked for: 640 x 480 gives a pitch of 2560 and
  // 1,228,800 bytes. Widening width to size_t first keeps the product from being computed in 32
  // bits on a 64-bit build.
  CRecSurface(CRecordingDevice* device, UINT width, UINT height)
      : TRecResource(device, kSurface, size_t{width} * height * 4, width * 4) {}
  // The rectangle is ignored, so pBits is the surface's first pixel even for a partial lock.
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* /*pRect*/, DWORD /*Flags*/) override {
    return DoLockRect(pLockedRect);
  }
  HRESULT UnlockRect() override { return DoUnlock(); }
};

// Logged as the base texture interface, which shares its address.
struct CRecTexture final : TRecResource<IDirect3DTexture9> {
  CRecTexture(CRecordingDevice* device, UINT width, UINT height)
      : TRecResource(device, kTexture, size_t{width} * height * 4, width * 4) {}
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* /*pRect*/,
                   DWORD /*Flags*/) override {
    // Only level 0 has storage, and other levels are refused before DoLock can touch the lock
    // count.
    return Level == 0 ? DoLockRect(pLockedRect) : D3DERR_INVALIDCALL;
  }
  HRESULT UnlockRect(UINT Level) override { return Level == 0 ? DoUnlock() : D3DERR_INVALIDCALL; }
};

}  // namespace

// ---- Counts -------------------------------------------------------------------------------------

CRecordingDevice::CRecordingDevice() = default;
// Defaulted here, not in the header, because destroying m_objects needs the complete TResource.
CRecordingDevice::~CRecordingDevice() = default;

// Dead resources remain in m_objects, hence the filter.
int CRecordingDevice::LiveObjects() const {
  return static_cast<int>(
      std::count_if(m_objects.begin(), m_objects.end(), [](const auto& o) { return !o->m_bDead; }));
}

int CRecordingDevice::LiveVertexBuffers() const {
  return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(), [](const auto& o) {
    return !o->m_bDead && o->m_kind == TResource::kVertexBuffer;
  }));
}

// Sums nested locks, so a buffer locked twice counts as 2.
int CRecordingDevice::OpenLocks() const {
  int n = 0;
  for (const auto& o : m_objects) n += o->m_nLocks;
  return n;
}

// Finds the buffer by address alone and never dereferences the argument, so null or a foreign
// pointer gives an empty span. So does a released buffer, whose storage is gone.
std::span<const BYTE> CRecordingDevice::VertexBufferBytes(
    const IDirect3DVertexBuffer9* buffer) const {
  for (const auto& o : m_objects) {
    if (o->m_kind != TResource::kVertexBuffer) continue;
    // The interface and TResource are separate bases at different addresses. Casting down to
    // CRecVertexBuffer and up again adjusts the pointer; the kind check above makes the downcast
    // valid.
    if (static_cast<const IDirect3DVertexBuffer9*>(static_cast<const CRecVertexBuffer*>(o.get())) ==
        buffer)
      return {o->m_bytes.data(), o->m_bytes.size()};
  }
  return {};
}

// ---- Creation -----------------------------------------------------------------------------------

template <class Resource, class Interface, class... Args>
HRESULT CRecordingDevice::Create(TRecord& r, Interface** out, Args... args) {
  *out = nullptr;
  // *out is already null here, so a simulated failure leaves the caller no stale pointer.
  if (ConsumeCreationFailure()) return r.result = D3DERR_OUTOFVIDEOMEMORY;
  auto resource = std::make_unique<Resource>(this, args...);
  *out = resource.get();
  r.object = *out;  // every kind's interface starts the object
  // Ownership moves to the device while the caller keeps a plain pointer. The object is on the
  // heap, so it doesn't move when m_objects grows.
  m_objects.push_back(std::move(resource));
  return D3D_OK;
}

HRESULT CRecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                             IDirect3DVertexBuffer9** ppVertexBuffer, void*) {
  // Logged before the arguments are checked, so refused calls are recorded as well.
  TRecord& r = Record(RecordedCall::CreateVertexBuffer, Length, Usage, FVF, Pool);
  if (!ppVertexBuffer || Length == 0) return r.result = D3DERR_INVALIDCALL;
  return Create<CRecVertexBuffer>(r, ppVertexBuffer, Length);
}

HRESULT CRecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                        D3DFORMAT Format, D3DPOOL /*Pool*/,
                                        IDirect3DTexture9** ppTexture, void*) {
  TRecord& r = Record(RecordedCall::CreateTexture, Width, Height, Usage, Format);
  // Levels 0 and 1 are both accepted and give a single level.
  if (!ppTexture || Width == 0 || Height == 0 || Levels > 1) return r.result = D3DERR_INVALIDCALL;
  return Create<CRecTexture>(r, ppTexture, Width, Height);
}

HRESULT CRecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                                      void*) {
  TRecord& r = Record(RecordedCall::CreateOffscreenPlainSurface, Width, Height, Format, Pool);
  if (!ppSurface || Width == 0 || Height == 0) return r.result = D3DERR_INVALIDCALL;
  return Create<CRecSurface>(r, ppSurface, Width, Height);
}

HRESULT CRecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  TRecord& r = Record(RecordedCall::GetFrontBufferData);
  r.args[0] = iSwapChain;
  r.object = pDestSurface;
  if (!pDestSurface) return r.result = D3DERR_INVALIDCALL;
  if (FAILED(m_hrFrontBuffer)) return r.result = m_hrFrontBuffer;
  // Valid only for a surface made by CreateOffscreenPlainSurface, since nothing checks the
  // concrete type.
  auto* surface = static_cast<CRecSurface*>(pDestSurface);
  // Fills the surface with one colour, 4 bytes at a time. Writing the test as i + 4 <= size also
  // holds for a released surface: its size is 0, where size - 4 would wrap.
  for (size_t i = 0; i + 4 <= surface->m_bytes.size(); i += 4)
    std::memcpy(&surface->m_bytes[i], &m_clrFrontBuffer, 4);
  return D3D_OK;
}

HRESULT CRecordingDevice::GetBackBufferData(IDirect3DSurface9* pDestSurface) {
  TRecord& r = Record(RecordedCall::GetBackBufferData);
  r.object = pDestSurface;
  // Success writes nothing: the destination keeps the bytes it had.
  return pDestSurface ? D3D_OK : (r.result = D3DERR_INVALIDCALL);
}
