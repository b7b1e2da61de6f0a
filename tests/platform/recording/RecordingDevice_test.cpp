/*
 * Drives the recording device through its Direct3D 9 calls and checks what it keeps: transforms,
 * buffer bytes, reference counts, the viewport and the log of calls. Each test builds its own
 * device, so counts, log and injected failures start fresh. A created object arrives holding one
 * reference, and the test's Release calls bring it to zero.
 */
#include "platform/d3d9/recording/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(RecordingDevice, TransformsAreIdentityUntilSetAndThenReturnedExactly) {
  CRecordingDevice device;
  D3DMATRIX m{};
  ASSERT_EQ(device.GetTransform(D3DTS_WORLD, &m), D3D_OK);
  EXPECT_EQ(m._11, 1.0f);
  EXPECT_EQ(m._41, 0.0f);
  EXPECT_EQ(m._44, 1.0f);

  D3DMATRIX set{};
  // Sixteen different values, so a swapped row and column or a lost element shows in the memcmp.
  // For i = 6 the value 6.5 goes to m[1][2].
  for (int i = 0; i < 16; ++i) set.m[i / 4][i % 4] = 0.5f + static_cast<float>(i);
  device.SetTransform(D3DTS_WORLD, &set);
  device.GetTransform(D3DTS_WORLD, &m);
  EXPECT_EQ(std::memcmp(&m, &set, sizeof m), 0);
  // Other transforms are separate.
  device.GetTransform(D3DTS_VIEW, &m);
  EXPECT_EQ(m._12, 0.0f);

  // Reads are logged as well as writes: get, set, get, get make four entries, which puts the
  // SetTransform at index 1.
  ASSERT_EQ(device.Log().size(), 4u);
  EXPECT_EQ(device.Log()[1].call, RecordedCall::SetTransform);
  EXPECT_EQ(device.Log()[1].args[0], DWORD{D3DTS_WORLD});
  device.ClearLog();
  EXPECT_TRUE(device.Log().empty());
}

TEST(RecordingDevice, VertexBufferKeepsWhatWasWrittenAndCountsReferences) {
  CRecordingDevice device;
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device.CreateVertexBuffer(48, 0, 0x12, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  ASSERT_NE(vb, nullptr);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memset(p, 0xAB, 48);
  EXPECT_EQ(device.OpenLocks(), 1);
  vb->Unlock();
  EXPECT_EQ(device.OpenLocks(), 0);
  // The second lock has to show the bytes of the first; byte 47 is the last of the 48 written.
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(p)[47], 0xAB);
  vb->Unlock();

  EXPECT_EQ(device.LiveVertexBuffers(), 1);
  vb->AddRef();
  // Release returns the count that is left: creation gives 1, AddRef makes it 2, so the two calls
  // return 1 and then 0.
  EXPECT_EQ(vb->Release(), 1u);
  EXPECT_EQ(device.LiveObjects(), 1);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(device.LiveObjects(), 0);
  EXPECT_EQ(device.OverReleases(), 0);
  vb->Release();  // one too many: counted, not a crash
  EXPECT_EQ(device.OverReleases(), 1);
  EXPECT_NE(vb->Lock(0, 0, &p, 0), D3D_OK);
}

// Releases are logged in order with what they released, so tests can check who lets go first.
TEST(RecordingDevice, ReleasesOfResourcesAndOfTheDeviceAreLogged) {
  CRecordingDevice device;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device.CreateVertexBuffer(24, 0, 0x12, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  vb->AddRef();
  vb->Release();
  texture->Release();
  vb->Release();
  device.Release();
  const std::vector<TRecord> releases = device.Calls(RecordedCall::Release);
  ASSERT_EQ(releases.size(), 4u);
  // The log is compared by plain address, so the texture and the device are converted to a
  // particular base first; another base of the same object may have another address.
  const void* expected[] = {vb, static_cast<IDirect3DBaseTexture9*>(texture), vb,
                            static_cast<IDirect3DDevice9*>(&device)};
  const DWORD left[] = {1, 0, 0, 0};
  for (size_t i = 0; i < releases.size(); ++i) {
    EXPECT_EQ(releases[i].object, expected[i]) << i;
    EXPECT_EQ(releases[i].args[0], left[i]) << i;
  }
  // The texture's release names the object its creation logged.
  EXPECT_EQ(device.Calls(RecordedCall::CreateTexture)[0].object, releases[1].object);
}

TEST(RecordingDevice, InjectedFailuresHitTheNextCreationsAndLocksOnly) {
  CRecordingDevice device;
  device.FailNextCreations(1);
  // The slot starts as something other than null, so the check below proves that the failed
  // creation cleared it. The value is never dereferenced.
  IDirect3DVertexBuffer9* vb = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  EXPECT_TRUE(FAILED(device.CreateVertexBuffer(24, 0, 0x12, D3DPOOL_DEFAULT, &vb, nullptr)));
  EXPECT_EQ(vb, nullptr);
  ASSERT_EQ(device.CreateVertexBuffer(24, 0, 0x12, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);

  // Each failing lock uses up one of the two, so the third succeeds and is the only one to be
  // unlocked.
  device.FailNextLocks(2);
  void* p = &device;
  EXPECT_TRUE(FAILED(vb->Lock(0, 0, &p, 0)));
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(FAILED(vb->Lock(0, 0, &p, 0)));
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  vb->Unlock();
  vb->Release();
  EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(RecordingDevice, ViewportIsSettableAndFrontBufferFillsTheSurface) {
  CRecordingDevice device;
  D3DVIEWPORT9 vp{};
  device.GetViewport(&vp);
  EXPECT_EQ(vp.Width, 640u);
  EXPECT_EQ(vp.Height, 480u);
  device.SetViewport({0, 0, 1920, 1080, 0.0f, 1.0f});
  device.GetViewport(&vp);
  EXPECT_EQ(vp.Width, 1920u);

  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device.CreateOffscreenPlainSurface(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                               nullptr),
            D3D_OK);
  device.SetFrontBuffer(0xFF112233, D3D_OK);
  ASSERT_EQ(device.GetFrontBufferData(0, surface), D3D_OK);
  D3DLOCKED_RECT rect{};
  ASSERT_EQ(surface->LockRect(&rect, nullptr, 0), D3D_OK);
  EXPECT_EQ(rect.Pitch, 16);
  const BYTE* bytes = static_cast<const BYTE*>(rect.pBits);
  // Pixel 7 is the last of the 4 x 2 surface: row 1, column 3, at byte 16 + 12 = 28.
  EXPECT_EQ(bytes[4 * 7 + 0], 0x33);  // B, G, R, A in memory
  EXPECT_EQ(bytes[4 * 7 + 2], 0x11);
  surface->UnlockRect();
  surface->Release();
}

}  // namespace
