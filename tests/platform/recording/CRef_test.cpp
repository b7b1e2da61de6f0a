// The owner of one device-object reference, on the recording device: it releases exactly once,
// whichever way it lets go, and never releases what a failed creation left in its slot.
#include <gtest/gtest.h>

#include <utility>

#include "platform/d3d9/recording/RecordingDevice.h"

namespace {

CRef<IDirect3DVertexBuffer9> NewBuffer(CRecordingDevice& device) {
  CRef<IDirect3DVertexBuffer9> buffer;
  EXPECT_TRUE(buffer.Received(
      device.CreateVertexBuffer(12, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, buffer.Receive(), nullptr)));
  return buffer;
}

TEST(DeviceObjectOwner, ReleasesOnceWhetherResetReplacedMovedOrGone) {
  CRecordingDevice device;
  {
    CRef<IDirect3DVertexBuffer9> held = NewBuffer(device);
    EXPECT_EQ(device.LiveObjects(), 1);
    CRef<IDirect3DVertexBuffer9> moved = std::move(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(device.LiveObjects(), 1);
    moved = NewBuffer(device);  // the first goes as the second arrives
    EXPECT_EQ(device.LiveObjects(), 1);
    device.CreateVertexBuffer(12, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, moved.Receive(), nullptr);
    EXPECT_EQ(device.LiveObjects(), 1);  // Receive let the second go
    moved.Reset();
    moved.Reset();
    EXPECT_EQ(device.LiveObjects(), 0);
    held = NewBuffer(device);
  }
  EXPECT_EQ(device.LiveObjects(), 0);  // the holder's end
  EXPECT_EQ(device.CreatedObjects(), 4);
  EXPECT_EQ(device.OverReleases(), 0);

  IDirect3DVertexBuffer9* detached = NewBuffer(device).Detach();
  EXPECT_EQ(device.LiveObjects(), 1);
  detached->Release();
  EXPECT_EQ(device.OverReleases(), 0);
}

// What a failing call leaves in its slot is not an object of ours.
struct CNotOurs final : IDirect3DVertexBuffer9 {
  ULONG AddRef() override { return 1; }
  ULONG Release() override {
    ADD_FAILURE() << "released what a failed creation left behind";
    return 0;
  }
  HRESULT Lock(UINT, UINT, void**, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT Unlock() override { return D3DERR_INVALIDCALL; }
};

TEST(DeviceObjectOwner, AFailedCreationLeavesNothingToRelease) {
  CRecordingDevice device;
  CRef<IDirect3DVertexBuffer9> buffer;
  device.FailNextCreations(1);
  EXPECT_FALSE(buffer.Received(
      device.CreateVertexBuffer(12, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, buffer.Receive(), nullptr)));
  EXPECT_EQ(buffer, nullptr);

  CNotOurs leftover;
  IDirect3DVertexBuffer9** slot = buffer.Receive();
  *slot = &leftover;
  EXPECT_FALSE(buffer.Received(D3DERR_OUTOFVIDEOMEMORY));
  EXPECT_EQ(buffer, nullptr);
  // A call that succeeds without an object is no success either.
  EXPECT_FALSE(buffer.Received(D3D_OK));
}

}  // namespace
