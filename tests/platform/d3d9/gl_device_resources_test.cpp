// The device's bookkeeping: locks read back what was written, transforms come back as set,
// reference counts, capabilities and the viewport, and bad calls refused without harm.
#include <cstring>

#include "device_test_support.h"

namespace qrx::test {
namespace {

using Device = OffscreenDeviceTest;

TEST_F(Device, VertexBufferLockReadsBackWhatWasWritten) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(128, 0, kFvfNT, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  BYTE* p = nullptr;
  // In D3D9 a lock of offset 0 and size 0 covers the whole buffer, so all 128 bytes can be reached
  // through p.
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&p), 0), D3D_OK);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(p[i], 0) << "a new buffer reads as zeros, byte " << i;
  // Neighbouring bytes differ by 3, so a lock that returned the wrong offset would show. The cast
  // wraps past 255: i = 86 gives 258, stored as 2.
  for (int i = 0; i < 128; ++i) p[i] = static_cast<BYTE>(i * 3);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // A partial lock addresses the same bytes from its offset; a nested one shares them.
  BYTE* q = nullptr;
  BYTE* r = nullptr;
  ASSERT_EQ(vb->Lock(32, 16, reinterpret_cast<void**>(&q), D3DLOCK_READONLY), D3D_OK);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], static_cast<BYTE>((32 + i) * 3));
  // Bytes 40 to 47 lie inside the 32 to 47 range still held through q, so r[0] and q[8] are the
  // same byte. Both pointers must address one storage, not separate copies.
  ASSERT_EQ(vb->Lock(40, 8, reinterpret_cast<void**>(&r), 0), D3D_OK);
  r[0] = 0xEE;
  EXPECT_EQ(q[8], 0xEE);
  // Each Lock needs its own Unlock. The two here close the nested pair, and the extra one further
  // down is refused only because the count is back at zero.
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  ASSERT_EQ(vb->Lock(40, 1, reinterpret_cast<void**>(&q), D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(q[0], 0xEE) << "written under a nested lock";
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL) << "not locked";
  // 120 + 16 = 136 runs past the 128 bytes. In the next call the size is 0, but offset 129 already
  // starts beyond the end.
  EXPECT_EQ(vb->Lock(120, 16, reinterpret_cast<void**>(&q), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(129, 0, reinterpret_cast<void**>(&q), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(Device, TextureLockReadsBackWhatWasWrittenThroughThePitch) {
  IDirect3DTexture9* tex = nullptr;
  // A row of 5 texels takes 20 bytes, but the pitch may be larger, so the loops step from row to
  // row by lr.Pitch and never by the width.
  ASSERT_EQ(m_device->CreateTexture(5, 3, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &tex, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  // Right and bottom are exclusive: this covers x 1 to 3 and y 1 to 2, a block of 3 by 2 texels.
  const RECT inner{1, 1, 4, 3};
  ASSERT_EQ(tex->LockRect(0, &lr, &inner, 0), D3D_OK);
  EXPECT_GE(lr.Pitch, 5 * 4);
  // pBits points at texel (1,1), not at the texture's origin, so the loop's x and y are one less
  // than the real position. Local (0,0) stores 0xFF000101, which is what the full lock below
  // expects at (1,1).
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] =
          0xFF000000u | static_cast<DWORD>(((y + 1) << 8) | (x + 1));
  ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const DWORD v =
          reinterpret_cast<const DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x];
      // The loop itself bounds y below 3. Texels outside the rectangle must still be 0, which
      // shows both that a new texture starts zeroed and that the partial lock touched nothing
      // else.
      const bool inside = x >= 1 && x < 4 && y >= 1;
      EXPECT_EQ(v, inside ? 0xFF000000u | static_cast<DWORD>((y << 8) | x) : 0u) << x << "," << y;
    }
  // Unlike the vertex buffer, a texture level takes no nested lock. The refusal must leave the
  // first lock in place, as the UnlockRect that follows still has to succeed.
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
  ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
  // Right edge 6 exceeds the width of 5 by one texel.
  const RECT outside{0, 0, 6, 3};
  EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(tex->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "one level only";
  EXPECT_EQ(tex->Release(), 0u);
}

TEST_F(Device, SurfaceLockReadsBackWhatWasWritten) {
  IDirect3DSurface9* s = nullptr;
  ASSERT_EQ(
      m_device->CreateOffscreenPlainSurface(7, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr),
      D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
  // Fills both rows, including any padding the pitch adds after the 7 pixels.
  std::memset(lr.pBits, 0xAB, static_cast<size_t>(lr.Pitch) * 2);
  ASSERT_EQ(s->UnlockRect(), D3D_OK);
  // A one-pixel rectangle at (6,1), the bottom-right corner; pBits then addresses that pixel
  // directly.
  const RECT last{6, 1, 7, 2};
  ASSERT_EQ(s->LockRect(&lr, &last, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<DWORD*>(lr.pBits), 0xABABABABu);
  ASSERT_EQ(s->UnlockRect(), D3D_OK);
  EXPECT_EQ(s->Release(), 0u);
}

TEST_F(Device, GetTransformReturnsExactlyWhatWasSet) {
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
    D3DMATRIX got{};
    ASSERT_EQ(m_device->GetTransform(t, &got), D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Compared byte by byte, so the matrix must come back with identical bits. For the later slots
    // this also proves that setting an earlier one did not spill over.
    EXPECT_EQ(std::memcmp(&got, &identity, sizeof got), 0) << "identity before any set, " << t;
    D3DMATRIX set;
    // Adding a share of t gives each slot its own values, and the 1.25 step makes all 16 entries
    // differ, so a transposed or mixed-up matrix cannot pass.
    for (int i = 0; i < 16; ++i) set.m[i / 4][i % 4] = static_cast<float>(t) * 0.1f + i * 1.25f;
    ASSERT_EQ(m_device->SetTransform(t, &set), D3D_OK);
    ASSERT_EQ(m_device->GetTransform(t, &got), D3D_OK);
    EXPECT_EQ(std::memcmp(&got, &set, sizeof got), 0) << t;
  }
  D3DMATRIX m{};
  EXPECT_EQ(m_device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(16), &m), D3DERR_INVALIDCALL);
}

TEST_F(Device, ViewportIsTheWholeBackBufferAtEverySize) {
  // Width and height differ so that swapping them would fail the checks.
  CreateDevice(40, 30);
  D3DVIEWPORT9 vp{};
  ASSERT_EQ(m_device->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.X, 0u);
  EXPECT_EQ(vp.Y, 0u);
  EXPECT_EQ(vp.Width, 40u);
  EXPECT_EQ(vp.Height, 30u);
  EXPECT_EQ(vp.MinZ, 0.0f);
  EXPECT_EQ(vp.MaxZ, 1.0f);

  // A new size: the viewport and the read-back follow; offscreen there is no window to take a
  // size from.
  ASSERT_EQ(m_device->ResizeBackBuffer(64, 48), D3D_OK);
  ASSERT_EQ(m_device->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, 64u);
  EXPECT_EQ(vp.Height, 48u);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1, 0), D3D_OK);
  IDirect3DSurface9* s = nullptr;
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(64, 48, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s,
                                                  nullptr),
            D3D_OK);
  ASSERT_EQ(m_device->GetBackBufferData(s), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Row 47 and column 63 are the last of 64 by 48. This pixel lies outside the old 40 by 30 area,
  // so it is green only if the storage grew along with the viewport.
  const auto* last = reinterpret_cast<const DWORD*>(static_cast<BYTE*>(lr.pBits) + 47 * lr.Pitch);
  EXPECT_EQ(last[63], 0xFF00FF00u) << "the far corner of the new size";
  s->UnlockRect();
  s->Release();
  EXPECT_EQ(m_device->ResizeBackBuffer(0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->ResizeBackBuffer(1u << 20, 48), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, 64u) << "a refused size changes nothing";
}

TEST_F(Device, CapsOfferAnyTextureSize) {
  D3DCAPS9 caps{};
  ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
  // With both bits clear, D3D9 promises textures of any size without the limits of conditional
  // non-power-of-two support.
  EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
  EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 0u);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
  IDirect3DTexture9* tex = nullptr;
  EXPECT_EQ(m_device->CreateTexture(caps.MaxTextureWidth + 1, 1, 1, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &tex, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(tex, nullptr);
}

TEST_F(Device, ResourcesKeepTheDeviceAliveUntilTheLastRelease) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(24, 0, kFvfN, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  // The binding must not count as a reference on the buffer: its final Release below still has to
  // return 0.
  m_device->SetStreamSource(0, vb, 0, 24);
  EXPECT_EQ(m_device->Release(), 1u) << "the buffer still holds the device";
  // The test's own reference is gone, so this pointer must not be used or released again.
  m_device = nullptr;
  void* p = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Release(), 0u);  // and with it the device
}

TEST_F(Device, ReleasedStreamIsForgottenNotDrawn) {
  UseIdentityTransforms();
  // One triangle large enough to contain the whole clip square from -1 to 1.
  const VertexN tri[] = {{-1, 1, 0.5f, 0, 0, -1}, {3, 1, 0.5f, 0, 0, -1}, {-1, -3, 0.5f, 0, 0, -1}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
  m_device->SetStreamSource(0, vb, 0, sizeof(VertexN));
  m_device->SetFVF(kFvfN);
  // Drops the last reference while the buffer is still bound. The device must forget the stream at
  // this point, or the draw would read a destroyed buffer.
  vb->Release();
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
}

TEST_F(Device, BadDrawsAreRefusedWithoutHarm) {
  UseIdentityTransforms();
  const VertexN tri[] = {{-1, 1, 0.5f, 0, 0, -1}, {3, 1, 0.5f, 0, 0, -1}, {-1, -3, 0.5f, 0, 0, -1}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
  m_device->SetStreamSource(0, vb, 0, sizeof(VertexN));
  m_device->SetFVF(kFvfN);
  // Stream and vertex format are already valid, so only the missing scene can cause this refusal.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL)
      << "outside BeginScene/EndScene";
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL) << "nested scene";
  // The buffer holds vertices 0 to 2. Two triangles need six vertices, and one triangle starting
  // at vertex 1 needs vertices 1 to 3.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL) << "past end";
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL) << "past end";
  // A one-triangle strip needs 3 vertices, and 0xFFFFFFFF + 3 wraps to 2 in 32 bits, which would
  // look in range. The bounds check has to survive that overflow.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(99), 0, 1), D3DERR_INVALIDCALL);
  void* bytes = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &bytes, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "locked";
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // The same call that was refused before now succeeds, so none of the failed calls disturbed the
  // stream, the format or the open scene.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL)
      << "inside a scene";
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(m_device->SetFVF(0x004), D3DERR_INVALIDCALL) << "pre-transformed vertices";
  EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(999), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetLight(8, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetMaterial(nullptr), D3DERR_INVALIDCALL);
  vb->Release();
}

TEST_F(Device, BackBufferReadNeedsASystemMemorySurfaceOfItsSize) {
  struct Row {
    UINT w, h;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT expected;
  };
  // The first row is accepted; each later row changes just one property, in turn width, format and
  // pool, so a refusal can be traced to it.
  const Row rows[] = {{32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3D_OK},
                      {31, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
                      {32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
                      {32, 32, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL}};
  for (const Row& r : rows) {
    IDirect3DSurface9* s = nullptr;
    // Creation must succeed for every row, so that the result checked next comes from the
    // read-back itself.
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(r.w, r.h, r.format, r.pool, &s, nullptr),
              D3D_OK);
    EXPECT_EQ(m_device->GetBackBufferData(s), r.expected) << r.w << "x" << r.h;
    s->Release();
  }
  EXPECT_EQ(m_device->GetBackBufferData(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(Device, FrontBufferGrabFailsWithoutAnApplication) {
  IDirect3DSurface9* s = nullptr;
  // Has the size, format and pool that the back-buffer read accepts.
  ASSERT_EQ(m_device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s,
                                                  nullptr),
            D3D_OK);
  EXPECT_EQ(m_device->GetFrontBufferData(0, s), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->GetFrontBufferData(1, s), D3DERR_INVALIDCALL);
  s->Release();
}

}  // namespace
}  // namespace qrx::test
