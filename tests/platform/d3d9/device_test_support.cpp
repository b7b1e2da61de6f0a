/*
 * Gives the OpenGL device tests their offscreen device, and the means to draw with it and judge
 * the picture. SetUp first probes for an offscreen context, then creates the Direct3D object and a
 * small device, which a test may replace with another size. Drawing and read-back go through the
 * current m_device, and read-back takes its size from m_width and m_height. Whatever a test
 * creates on a device must be released before that device, because both teardown and re-creation
 * expect the reference count to reach zero.
 */
#include "device_test_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/gl/gl_context.h"

namespace qrx::test {

// m_old stays empty when the variable was not set, which lets the destructor tell "unset" from
// "set to an empty string".
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
  if (const char* old = std::getenv(name)) m_old = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (m_old) {
    setenv(m_name.c_str(), m_old->c_str(), 1);
  } else {
    unsetenv(m_name.c_str());
  }
}

// Finds out by making a surface host and dropping it on return. Since "" means available, a
// failure without a message still has to return some text.
std::string OffscreenUnavailableReason() {
  auto host = qrx::gl::CreateOffscreenSurfaceHost();
  if (host) return "";
  const char* why = qrx::gl::LastSurfaceHostError();
  return *why != '\0' ? why : "unknown reason";
}

// FAIL and GTEST_SKIP leave only this function, so a derived SetUp carries on afterwards and must
// check m_device for null before using it.
void OffscreenDeviceTest::SetUp() {
  const std::string why = OffscreenUnavailableReason();
  if (!why.empty()) {
    // CI sets QRXLOGO_REQUIRE_EGL so that a broken EGL set-up fails rather than skips.
    if (std::getenv("QRXLOGO_REQUIRE_EGL") != nullptr) {
      FAIL() << "EGL surfaceless is required here but unavailable: " << why;
    }
    GTEST_SKIP() << "EGL surfaceless is unavailable, so the OpenGL device cannot be tested "
                    "offscreen: "
                 << why;
  }
  m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(m_d3d, nullptr);
  CreateDevice(32, 32);
}

// Also runs after a skipped SetUp, when both pointers are still null.
void OffscreenDeviceTest::TearDown() {
  ReleaseDevice();
  if (m_d3d != nullptr) {
    EXPECT_EQ(m_d3d->Release(), 0u);
  }
  m_d3d = nullptr;
}

void OffscreenDeviceTest::CreateDevice(UINT width, UINT height) {
  ReleaseDevice();
  MakeDevice(width, height, &m_device);
  m_width = width;
  m_height = height;
}

// Touches neither m_device nor the stored size, so a second device can live beside the fixture's
// own.
void OffscreenDeviceTest::MakeDevice(UINT width, UINT height, IDirect3DDevice9** device) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  const HRESULT hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, device);
  ASSERT_EQ(hr, D3D_OK) << "an EGL context exists, so the device must be creatable";
  ASSERT_NE(*device, nullptr);
}

void OffscreenDeviceTest::ReleaseDevice() {
  if (m_device != nullptr) {
    EXPECT_EQ(m_device->Release(), 0u) << "a resource was not released";
  }
  m_device = nullptr;
}

QImage OffscreenDeviceTest::ReadBack() {
  IDirect3DSurface9* surface = nullptr;
  EXPECT_EQ(m_device->CreateOffscreenPlainSurface(m_width, m_height, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &surface, nullptr),
            D3D_OK);
  if (surface == nullptr) return QImage();
  EXPECT_EQ(m_device->GetBackBufferData(surface), D3D_OK);
  QImage image(static_cast<int>(m_width), static_cast<int>(m_height), QImage::Format_ARGB32);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < image.height(); ++y) {
    // Rows are copied one by one because Pitch may be larger than the 4 bytes per pixel of the
    // image, such as 128 bytes for 32 pixels.
    std::memcpy(image.scanLine(y), static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                m_width * 4);
  }
  surface->UnlockRect();
  surface->Release();
  return image;
}

IDirect3DVertexBuffer9* OffscreenDeviceTest::MakeBuffer(const void* data, UINT bytes) {
  IDirect3DVertexBuffer9* vb = nullptr;
  EXPECT_EQ(m_device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  if (vb == nullptr) return nullptr;
  void* p = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, data, bytes);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  return vb;
}

// Only BeginScene is asserted: a later failure is recorded but still reaches EndScene, so the
// scene is not left open.
void OffscreenDeviceTest::Draw(IDirect3DVertexBuffer9* vb, DWORD fvf, UINT stride,
                               D3DPRIMITIVETYPE type, UINT primitives) {
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->SetStreamSource(0, vb, 0, stride), D3D_OK);
  EXPECT_EQ(m_device->SetFVF(fvf), D3D_OK);
  EXPECT_EQ(m_device->DrawPrimitive(type, 0, primitives), D3D_OK);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
}

void OffscreenDeviceTest::UseIdentityTransforms() {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  m_device->SetTransform(D3DTS_WORLD, &identity);
  m_device->SetTransform(D3DTS_VIEW, &identity);
  m_device->SetTransform(D3DTS_PROJECTION, &identity);
}

// Pixel edges map to -1..1: for a width of 32, 0 gives -1, 16 gives 0 and 32 gives 1. ClipY runs
// the other way, as clip y points up.
float ClipX(float px, UINT width) { return 2.0f * px / static_cast<float>(width) - 1.0f; }
float ClipY(float py, UINT height) { return 1.0f - 2.0f * py / static_cast<float>(height); }

// Images that are null or differ in size count as wholly different, 255 for both figures. Alpha is
// ignored.
ImageDiff CompareRgb(const QImage& actual, const QImage& expected) {
  ImageDiff d;
  if (actual.size() != expected.size() || actual.isNull()) {
    d.maxChannel = 255;
    d.meanChannel = 255;
    return d;
  }
  double sum = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
      const int diffs[] = {std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                           std::abs(qBlue(a) - qBlue(e))};
      for (int v : diffs) {
        d.maxChannel = std::max(d.maxChannel, v);
        sum += v;
      }
    }
  }
  // One channel off by 6 in a 2x1 image gives 6 / (3 * 2 * 1) = 1, with a maximum of 6.
  d.meanChannel = sum / (3.0 * actual.width() * actual.height());
  return d;
}

// Both limits are inclusive, so 0 and 0.0 demand equal colours.
void ExpectImagesClose(const QImage& actual, const QImage& expected, int maxThreshold,
                       double meanThreshold, const std::string& name) {
  const ImageDiff d = CompareRgb(actual, expected);
  const bool ok = d.maxChannel <= maxThreshold && d.meanChannel <= meanThreshold;
  EXPECT_TRUE(ok) << name << ": max channel difference " << d.maxChannel << " (limit "
                  << maxThreshold << "), mean " << d.meanChannel << " (limit " << meanThreshold
                  << "); images saved as " << name << "_actual.png / _expected.png";
  if (!ok) {
    actual.save(QString::fromStdString(name + "_actual.png"));
    expected.save(QString::fromStdString(name + "_expected.png"));
  }
}

}  // namespace qrx::test
