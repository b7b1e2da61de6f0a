// A device that hands every call to two devices, so one scene draws the same frames through both:
// its vertex buffers and textures are pairs, whose second copy is written at each unlock from
// what was written into the first. Reads (transforms, viewport, caps, read-backs) come from the
// first. Depends on the device interface and its reference counting (gl_refcounted.h).
#pragma once

#include <cstring>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl/gl_refcounted.h"

namespace qrx::test {

// Wraps pairs of Direct3D objects, called A and B here, behind the ordinary interfaces. The
// device's create calls build one object on each side and return a wrapper; its set calls later
// unwrap that wrapper and give each side its own half. Resource contents travel through lock and
// unlock: the caller writes into A's memory, and the unlock repeats those bytes into B. Where a
// call goes to both devices, the caller gets A's result and B's is dropped, except in the create
// calls, which need both to succeed.
class TeeVertexBuffer final : public qrx::gl::RefCounted<IDirect3DVertexBuffer9> {
 public:
  TeeVertexBuffer(IDirect3DVertexBuffer9* a, IDirect3DVertexBuffer9* b, UINT length)
      : m_a(a), m_b(b), m_length(length) {}
  // Gives back the one reference to each half that the wrapper took over when it was built; the
  // constructor adds none of its own.
  ~TeeVertexBuffer() override {
    m_a->Release();
    m_b->Release();
  }
  // Only A is locked here, and the caller gets A's pointer. The range and flags are remembered so
  // that Unlock can open the same range in B.
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    const HRESULT hr = m_a->Lock(offset, size, data, flags);
    if (SUCCEEDED(hr)) {
      m_offset = offset;
      // A size of 0 means everything from the offset on, but the copy needs a real byte count:
      // with length 100 and offset 40 it becomes 60.
      m_size = size == 0 ? m_length - offset : size;
      m_flags = flags;
      m_written = static_cast<const BYTE*>(*data);
    }
    return hr;
  }
  // The copy must run before A is unlocked, because the pointer into A's memory is only good while
  // the lock is held. If B cannot be locked the copy is skipped, and the caller still gets A's
  // result.
  HRESULT Unlock() override {
    void* copy = nullptr;
    if (m_written != nullptr && SUCCEEDED(m_b->Lock(m_offset, m_size, &copy, m_flags))) {
      std::memcpy(copy, m_written, m_size);
      m_b->Unlock();
    }
    // Forgetting the pointer keeps a further Unlock without a successful Lock from copying out of
    // memory that is no longer locked.
    m_written = nullptr;
    return m_a->Unlock();
  }
  // Both accessors lend the pointer without adding a reference, so the wrapper must outlive a
  // caller's use of it.
  IDirect3DVertexBuffer9* A() const { return m_a; }
  IDirect3DVertexBuffer9* B() const { return m_b; }

 private:
  IDirect3DVertexBuffer9* m_a;
  IDirect3DVertexBuffer9* m_b;
  UINT m_length;
  UINT m_offset = 0, m_size = 0;
  DWORD m_flags = 0;
  // Null except between a successful Lock and its Unlock, which is how Unlock knows whether there
  // is anything to copy.
  const BYTE* m_written = nullptr;
};

class TeeTexture final : public qrx::gl::RefCounted<IDirect3DTexture9> {
 public:
  TeeTexture(IDirect3DTexture9* a, IDirect3DTexture9* b, UINT width, UINT height)
      : m_a(a), m_b(b), m_width(width), m_height(height) {}
  ~TeeTexture() override {
    m_a->Release();
    m_b->Release();
  }
  // Locks A alone and keeps the rectangle by value, since the caller's RECT may be gone by the
  // time of the unlock. A null rectangle is stored as the full width and height given at creation.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    const HRESULT hr = m_a->LockRect(level, locked, rect, flags);
    if (SUCCEEDED(hr)) {
      m_rect = rect != nullptr ? *rect
                               : RECT{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
      m_flags = flags;
      m_written = *locked;
    }
    return hr;
  }
  HRESULT UnlockRect(UINT level) override {
    D3DLOCKED_RECT copy{};
    // A read-only lock changed nothing in A, so B is left alone.
    if ((m_flags & D3DLOCK_READONLY) == 0 &&
        SUCCEEDED(m_b->LockRect(level, &copy, &m_rect, m_flags))) {
      // Rows are measured at four bytes a pixel, so the copy fits 32-bit formats only. A rectangle
      // from x 10 to 26 gives 16 * 4 = 64 bytes a row.
      const size_t row = static_cast<size_t>(m_rect.right - m_rect.left) * 4;
      // Goes row by row because the two textures may have different pitches, so one block copy
      // could shift the rows. Both pBits already point at the rectangle's top left corner, so y
      // starts at 0 whatever m_rect.top is.
      for (LONG y = 0; y < m_rect.bottom - m_rect.top; ++y)
        std::memcpy(static_cast<BYTE*>(copy.pBits) + y * copy.Pitch,
                    static_cast<const BYTE*>(m_written.pBits) + y * m_written.Pitch, row);
      m_b->UnlockRect(level);
    }
    return m_a->UnlockRect(level);
  }
  IDirect3DTexture9* A() const { return m_a; }
  IDirect3DTexture9* B() const { return m_b; }

 private:
  IDirect3DTexture9* m_a;
  IDirect3DTexture9* m_b;
  UINT m_width, m_height;
  RECT m_rect{};
  DWORD m_flags = 0;
  // A's pointer and pitch from the last successful lock; the pointer may be used only until A is
  // unlocked.
  D3DLOCKED_RECT m_written{};
};

// Takes over a reference to each device.
class TeeDevice final : public qrx::gl::RefCounted<IDirect3DDevice9> {
 public:
  TeeDevice(IDirect3DDevice9* a, IDirect3DDevice9* b) : m_a(a), m_b(b) {}
  ~TeeDevice() override {
    m_a->Release();
    m_b->Release();
  }

  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override {
    m_b->Clear(count, rects, flags, color, z, stencil);
    return m_a->Clear(count, rects, flags, color, z, stencil);
  }
  HRESULT BeginScene() override {
    m_b->BeginScene();
    return m_a->BeginScene();
  }
  HRESULT EndScene() override {
    m_b->EndScene();
    return m_a->EndScene();
  }
  HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override {
    m_b->Present(source, dest, window, dirty);
    return m_a->Present(source, dest, window, dirty);
  }
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return m_a->GetDeviceCaps(caps); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    m_b->SetRenderState(state, value);
    return m_a->SetRenderState(state, value);
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    m_b->SetTransform(state, matrix);
    return m_a->SetTransform(state, matrix);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    return m_a->GetTransform(state, matrix);
  }
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return m_a->GetViewport(viewport); }
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override {
    m_b->SetLight(index, light);
    return m_a->SetLight(index, light);
  }
  HRESULT LightEnable(DWORD index, BOOL enable) override {
    m_b->LightEnable(index, enable);
    return m_a->LightEnable(index, enable);
  }
  HRESULT SetMaterial(const D3DMATERIAL9* material) override {
    m_b->SetMaterial(material);
    return m_a->SetMaterial(material);
  }
  // The cast is unchecked, so the texture must be one that this device's CreateTexture returned.
  // Null passes through as null to both devices and unbinds the stage.
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    auto* tee = static_cast<TeeTexture*>(texture);
    m_b->SetTexture(stage, tee != nullptr ? tee->B() : nullptr);
    return m_a->SetTexture(stage, tee != nullptr ? tee->A() : nullptr);
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    m_b->SetTextureStageState(stage, type, value);
    return m_a->SetTextureStageState(stage, type, value);
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
    m_b->SetSamplerState(sampler, type, value);
    return m_a->SetSamplerState(sampler, type, value);
  }
  // As with SetTexture, the buffer must come from this device's own CreateVertexBuffer, or the
  // cast would read a foreign object as a pair. Offset and stride hold for both halves, which have
  // the same length and layout.
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset,
                          UINT stride) override {
    auto* tee = static_cast<TeeVertexBuffer*>(data);
    m_b->SetStreamSource(stream, tee != nullptr ? tee->B() : nullptr, offset, stride);
    return m_a->SetStreamSource(stream, tee != nullptr ? tee->A() : nullptr, offset, stride);
  }
  HRESULT SetFVF(DWORD fvf) override {
    m_b->SetFVF(fvf);
    return m_a->SetFVF(fvf);
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    m_b->DrawPrimitive(type, start, count);
    return m_a->DrawPrimitive(type, start, count);
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** out, void* shared) override {
    IDirect3DVertexBuffer9 *a = nullptr, *b = nullptr;
    HRESULT hr = m_a->CreateVertexBuffer(length, usage, fvf, pool, &a, shared);
    // B is tried only once A has succeeded, so a failure can leave at most A's buffer to release.
    // In that case the caller gets the failing code and *out is not written.
    if (SUCCEEDED(hr)) hr = m_b->CreateVertexBuffer(length, usage, fvf, pool, &b, shared);
    if (FAILED(hr)) {
      if (a != nullptr) a->Release();
      return hr;
    }
    *out = new TeeVertexBuffer(a, b, length);
    return hr;
  }
  // Follows the same all-or-nothing order as CreateVertexBuffer. The wrapper also keeps the width
  // and height, which it needs for locks of the whole texture.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** out, void* shared) override {
    IDirect3DTexture9 *a = nullptr, *b = nullptr;
    HRESULT hr = m_a->CreateTexture(width, height, levels, usage, format, pool, &a, shared);
    if (SUCCEEDED(hr))
      hr = m_b->CreateTexture(width, height, levels, usage, format, pool, &b, shared);
    if (FAILED(hr)) {
      if (a != nullptr) a->Release();
      return hr;
    }
    *out = new TeeTexture(a, b, width, height);
    return hr;
  }
  // The surface is A's own and is not wrapped, so it can go straight to the read-back calls below,
  // which also run on A alone. To see what B drew, a caller has to ask B directly.
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** out, void* shared) override {
    return m_a->CreateOffscreenPlainSurface(width, height, format, pool, out, shared);
  }
  HRESULT GetFrontBufferData(UINT chain, IDirect3DSurface9* dest) override {
    return m_a->GetFrontBufferData(chain, dest);
  }
  HRESULT GetBackBufferData(IDirect3DSurface9* dest) override {
    return m_a->GetBackBufferData(dest);
  }
  // Both back buffers change size together, so the two devices go on drawing the same frame.
  HRESULT ResizeBackBuffer(UINT width, UINT height) override {
    m_b->ResizeBackBuffer(width, height);
    return m_a->ResizeBackBuffer(width, height);
  }

 private:
  IDirect3DDevice9* m_a;
  IDirect3DDevice9* m_b;
};

}  // namespace qrx::test
