// Direct3DCreate9 and CreateDevice: the forced failures the saver's error messages are tested
// with, and the arguments an offscreen device needs.
#include <cstdlib>
#include <string>

#include "device_test_support.h"

namespace qrx::test {
namespace {

// Checks what Direct3DCreate9 and CreateDevice return when an environment variable forces a
// failure, and which arguments CreateDevice refuses when it is given no window. A table of cases
// drives one parameterised test, which sets the variable before it creates the interface and keeps
// it set through device creation. The plain tests below run without setting it. Where a device is
// made, it is released before the interface, and both reference counts must come down to zero, so
// a leaked reference fails the test.
struct ForcedCase {
  const char* value;
  bool createFails;
  HRESULT device;
};
// The last two rows hold the rule that an unrecognised or empty value forces nothing. In the
// "create" row the device result is never compared, because the test returns before it reaches
// CreateDevice.
const ForcedCase kForcedCases[] = {
    {"create", true, D3D_OK},
    {"notavailable", false, D3DERR_NOTAVAILABLE},
    {"outofvideomemory", false, D3DERR_OUTOFVIDEOMEMORY},
    {"other", false, E_FAIL},
    {"unknown-value", false, D3D_OK},
    {"", false, D3D_OK},
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ForcedCase.
void PrintTo(const ForcedCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class ForcedFailure : public ::testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedFailure, EnvironmentSelectsTheResult) {
  const ForcedCase& c = GetParam();
  // Only the rows that end with a real device need working OpenGL; the forced failures are checked
  // even where EGL surfaceless is missing.
  const bool expectDevice = !c.createFails && c.device == D3D_OK;
  if (expectDevice) {
    const std::string why = OffscreenUnavailableReason();
    if (!why.empty()) GTEST_SKIP() << "EGL surfaceless unavailable: " << why;
  }
  // Set after the availability check above, so that check runs without the forced value.
  ScopedEnv env("QRXLOGO_FORCE_D3D_FAILURE", std::string(c.value));
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (c.createFails) {
    EXPECT_EQ(d3d, nullptr);
    return;
  }
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 8;
  pp.BackBufferHeight = 8;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  // A non-null start value proves that a failed CreateDevice writes null itself; starting from
  // null, an untouched pointer would pass too.
  IDirect3DDevice9* dev = reinterpret_cast<IDirect3DDevice9*>(0x1);
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev),
            c.device);
  if (expectDevice) {
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->Release(), 0u);
  } else {
    EXPECT_EQ(dev, nullptr) << "a failed creation leaves no device behind";
  }
  EXPECT_EQ(d3d->Release(), 0u);
}

// GoogleTest accepts only letters, digits and underscores in these names, and no empty ones:
// "unknown-value" becomes "unknown_value" and "" becomes "Empty".
INSTANTIATE_TEST_SUITE_P(Values, ForcedFailure, ::testing::ValuesIn(kForcedCases),
                         [](const auto& info) {
                           std::string name = info.param.value;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name.empty() ? std::string("Empty") : name;
                         });

TEST(Direct3DCreate9, RefusesAnotherSdkVersion) { EXPECT_EQ(Direct3DCreate9(31), nullptr); }

TEST(CreateDevice, OffscreenNeedsABackBufferSize) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  IDirect3DDevice9* dev = nullptr;
  // The zeroed parameters give a size of 0 x 0, and with a null window there is nothing to take a
  // size from.
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, nullptr, &dev),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST(CreateDevice, ReportsTheBackBufferItMade) {
  const std::string why = OffscreenUnavailableReason();
  if (!why.empty()) GTEST_SKIP() << "EGL surfaceless unavailable: " << why;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 20;
  pp.BackBufferHeight = 10;
  pp.Windowed = TRUE;
  IDirect3DDevice9* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev), D3D_OK);
  // Format and count went in as zero, so these values were written back by CreateDevice.
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(pp.BackBufferCount, 1u);
  // Without a depth buffer, clearing depth is refused and drawing still works.
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
}

// Runs as its own test entry with MESA_GL_VERSION_OVERRIDE=3.1: Mesa then offers no 3.3 core
// context, the case of an old driver.
TEST(CreateDevice, OlderOpenGLIsNotAvailable) {
  const char* version = std::getenv("MESA_GL_VERSION_OVERRIDE");
  // The comparison is by characters: "3.1" sorts before "3.3" and runs the test, while "3.3" or
  // "4.5" skips it.
  if (version == nullptr || std::string(version) >= "3.3") {
    GTEST_SKIP() << "needs MESA_GL_VERSION_OVERRIDE below 3.3 (its own test entry sets 3.1)";
  }
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 8;
  pp.BackBufferHeight = 8;
  pp.Windowed = TRUE;
  IDirect3DDevice9* dev = nullptr;
  // The interface is still created on an old driver; it is the device that reports the missing
  // version.
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
}  // namespace qrx::test
