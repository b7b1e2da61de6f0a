// Shared pieces of the OpenGL device tests: an offscreen device fixture (skips, saying why, only
// when EGL surfaceless itself is missing), back-buffer read-back, image comparison that saves the
// actual image on failure, and small vertex and environment helpers.
// Depends on the OpenGL device (qrx_d3d9_gl), GoogleTest and QImage.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace qrx::test {

struct VertexN {  // D3DFVF_XYZ | D3DFVF_NORMAL
  float x, y, z, nx, ny, nz;
};
struct VertexNT {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvfN = D3DFVF_XYZ | D3DFVF_NORMAL;
constexpr DWORD kFvfNT = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Sets (or unsets, with nullopt) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Why an offscreen context cannot be made here, or "" when it can.
std::string OffscreenUnavailableReason();

class OffscreenDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)creates the device with a back buffer of width x height.
  void CreateDevice(UINT width, UINT height);
  // Another offscreen device like it, which the caller releases.
  void MakeDevice(UINT width, UINT height, IDirect3DDevice9** device);
  void ReleaseDevice();

  // The back buffer as ARGB32, top row first.
  QImage ReadBack();
  // A vertex buffer holding the given bytes (the test keeps the reference).
  IDirect3DVertexBuffer9* MakeBuffer(const void* data, UINT bytes);
  // Draws vertices as a triangle list or strip inside BeginScene/EndScene.
  void Draw(IDirect3DVertexBuffer9* vb, DWORD fvf, UINT stride, D3DPRIMITIVETYPE type,
            UINT primitives);
  // Identity world, view and projection: positions are then clip coordinates with w = 1.
  void UseIdentityTransforms();

  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  UINT m_width = 0;
  UINT m_height = 0;
};

// A screen-space rectangle (pixels, y down) as clip-space x, y for a width x height target.
float ClipX(float px, UINT width);
float ClipY(float py, UINT height);

struct ImageDiff {
  int maxChannel = 0;      // largest difference of any colour channel, 0..255
  double meanChannel = 0;  // mean difference over all colour channels
};
ImageDiff CompareRgb(const QImage& actual, const QImage& expected);

// Fails the test when the difference is above either threshold, and then saves
// <name>_actual.png and <name>_expected.png in the working directory.
void ExpectImagesClose(const QImage& actual, const QImage& expected, int maxThreshold,
                       double meanThreshold, const std::string& name);

}  // namespace qrx::test
