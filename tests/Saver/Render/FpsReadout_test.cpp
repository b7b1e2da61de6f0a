// The frame-rate readout on the recording device: the figures it shows, the quads it draws, the
// states it leaves as it found them, and a device that refuses it.
#include "Saver/Render/FpsReadout.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/d3d9/recording/RecordingDevice.h"
#include "platform/d3dx9/d3dx9math.h"

namespace {

constexpr int kTriangles = 38776;

class FpsReadoutTest : public ::testing::Test {
 protected:
  // The glyphs are drawn with the application's fonts.
  static void SetUpTestSuite() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fps_readout_test";
    static char* argv[] = {name, nullptr};
    app_ = new QGuiApplication(argc, argv);
  }

  void SetUp() override {
    device_.SetViewport(D3DVIEWPORT9{0, 0, 640, 480, 0, 1});
    ASSERT_TRUE(readout_.Create(&device_, 480, FALSE, kTriangles));
  }
  void TearDown() override {
    readout_.Release();
    EXPECT_EQ(device_.LiveObjects(), 0);
  }

  // frames frames, one every intervalMs, each busyMs long, after the first that starts the count.
  void Run(int frames, DWORD intervalMs, double busyMs) {
    DWORD now = 5000;
    readout_.CountFrame(now, busyMs);
    for (int i = 0; i < frames; ++i) readout_.CountFrame(now += intervalMs, busyMs);
  }

  static QGuiApplication* app_;
  CRecordingDevice device_;
  CFpsReadout readout_;
};

QGuiApplication* FpsReadoutTest::app_ = nullptr;

TEST_F(FpsReadoutTest, ShowsFramesPerSecondAndLoadOnceASecond) {
  struct Case {
    const char* name;
    int frames;
    DWORD intervalMs;
    double busyMs;
    const char* fps;
    const char* load;
  } cases[] = {
      {"before a second has passed", 59, 16, 4.0, "...", "..."},
      {"60 frames a second, a quarter busy", 60, 17, 4.25, "58.8", "25.0%"},
      {"20 frames a second, always busy", 20, 50, 50.0, "20.0", "100.0%"},
      {"more work than time counts as full", 10, 100, 150.0, "10.0", "100.0%"},
      {"a slow frame renews at once", 1, 2500, 1.0, "0.4", "0.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readout_.Release();
    ASSERT_TRUE(readout_.Create(&device_, 480, FALSE, kTriangles));
    Run(c.frames, c.intervalMs, c.busyMs);
    EXPECT_STREQ(readout_.Value(0), c.fps);
    EXPECT_STREQ(readout_.Value(1), c.load);
    EXPECT_STREQ(readout_.Value(2), "38 776");
  }
}

TEST_F(FpsReadoutTest, TrianglesAreGroupedByThousands) {
  struct Case {
    int triangles;
    const char* shown;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {38776, "38 776"}, {1234567, "1 234 567"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.triangles);
    ASSERT_TRUE(readout_.Create(&device_, 480, FALSE, c.triangles));
    EXPECT_STREQ(readout_.Value(2), c.shown);
  }
}

// One quad per visible character of the three lines; the transforms and states the scene set
// are there again afterwards, blending as the caller says it is.
TEST_F(FpsReadoutTest, DrawsItsQuadsAndLeavesTheFrameAsItWas) {
  Run(60, 17, 4.0);  // "58.8", "23.5%", "38 776"
  D3DXMATRIX view, projection;
  D3DXMatrixTranslation(&view, 1, 2, 3);
  D3DXMatrixScaling(&projection, 2, 3, 4);
  device_.SetTransform(D3DTS_VIEW, &view);
  device_.SetTransform(D3DTS_PROJECTION, &projection);

  for (BOOL blending : {FALSE, TRUE}) {
    SCOPED_TRACE(blending);
    device_.ClearLog();
    readout_.Draw(blending);
    const auto draws = device_.Calls(RecordedCall::DrawPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], DWORD{D3DPT_TRIANGLELIST});
    // "Kadri/s:" 8 + "58.8" 4, "Slodze:" 7 + "23.5%" 5, "Trijstūri:" 10 + "38776" 5.
    EXPECT_EQ(draws[0].args[2], 2u * (12 + 12 + 15));

    const D3DMATRIX v = device_.Transform(D3DTS_VIEW), p = device_.Transform(D3DTS_PROJECTION);
    EXPECT_EQ(std::memcmp(&v, &view, sizeof v), 0);
    EXPECT_EQ(std::memcmp(&p, &projection, sizeof p), 0);
    DWORD value = 0;
    ASSERT_TRUE(device_.RenderState(D3DRS_ALPHABLENDENABLE, &value));
    EXPECT_EQ(value, DWORD(blending));
    ASSERT_TRUE(device_.RenderState(D3DRS_LIGHTING, &value));
    EXPECT_EQ(value, DWORD{TRUE});
    ASSERT_TRUE(device_.RenderState(D3DRS_ZENABLE, &value));
    EXPECT_EQ(value, DWORD{D3DZB_TRUE});
    ASSERT_TRUE(device_.RenderState(D3DRS_CULLMODE, &value));
    EXPECT_EQ(value, DWORD{D3DCULL_CCW});
    ASSERT_TRUE(device_.RenderState(D3DRS_SPECULARENABLE, &value));
    EXPECT_EQ(value, DWORD{TRUE});
    const auto textures = device_.Calls(RecordedCall::SetTexture);
    ASSERT_FALSE(textures.empty());
    EXPECT_EQ(textures.back().object, nullptr);
  }
}

// The texture refused, or its lock: no readout, nothing kept, and drawing does nothing.
TEST_F(FpsReadoutTest, RefusedResourcesLeaveNoReadout) {
  for (int refusals : {1, 2}) {
    SCOPED_TRACE(refusals);
    readout_.Release();
    if (refusals == 1) {
      device_.FailNextCreations(1);
    } else {
      device_.FailNextLocks(1);
    }
    EXPECT_FALSE(readout_.Create(&device_, 480, FALSE, kTriangles));
    EXPECT_FALSE(readout_.IsCreated());
    EXPECT_EQ(device_.LiveObjects(), 0);
    device_.ClearLog();
    readout_.Draw(FALSE);
    readout_.CountFrame(100000, 1.0);
    EXPECT_EQ(device_.CountCalls(RecordedCall::DrawPrimitive), 0u);
  }
}

}  // namespace
