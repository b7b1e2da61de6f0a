// The start camera and its plane/line toolkit: published values of the solver and the geometry,
// the camera for several viewports, and the quad filling the viewport exactly at that camera.
#include "Saver/Render/StartCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Saver/Render/Backdrop.h"
#include "Saver/Render/Scene.h"
#include "platform/d3d9/recording/RecordingDevice.h"

namespace {

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Each plane a*x + b*y + c*z + d = 0 holds at p.
void ExpectOnPlane(const Plane& plane, const D3DXVECTOR3& p) {
  const float scale = std::fabs(plane.a * p.x) + std::fabs(plane.b * p.y) +
                      std::fabs(plane.c * p.z) + std::fabs(plane.d) + 1.0f;
  EXPECT_NEAR(plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d, 0.0f, 1e-5f * scale);
}

// ---- Solver -------------------------------------------------------------------------------------

TEST(SolveLinear3, SolvesRegularSystems) {
  struct Case {
    const char* name;
    float m[9];
    D3DXVECTOR3 r, x;
  };
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, {1, 2, 3}},
      // x = (1, -1, 2): rows (2 1 0), (1 3 1), (0 1 4) give (1, 0, 7).
      {"coupled", {2, 1, 0, 1, 3, 1, 0, 1, 4}, {1, 0, 7}, {1, -1, 2}},
      // A permutation: column order matters.
      {"permuted", {0, 0, 1, 1, 0, 0, 0, 1, 0}, {3, 1, 2}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXVECTOR3 x(0, 0, 0);
    ASSERT_TRUE(SolveLinear3(c.m, c.r, &x));
    ExpectVector(x, c.x.x, c.x.y, c.x.z);
  }
}

TEST(SolveLinear3, SingularSystemFailsAndLeavesTheOutputUntouched) {
  const float equalRows[9] = {1, 2, 3, 4, 5, 6, 4, 5, 6};
  const float zero[9] = {};
  for (const auto* m : {&equalRows, &zero}) {
    D3DXVECTOR3 x(7, 8, 9);
    EXPECT_FALSE(SolveLinear3(*m, D3DXVECTOR3(1, 2, 3), &x));
    ExpectVector(x, 7, 8, 9, 0);
  }
}

// ---- Planes and lines ---------------------------------------------------------------------------

TEST(PlaneFromPoints, GivesTheNormalScaledSoThatDIsMinus1) {
  Plane plane{};
  ASSERT_TRUE(PlaneFromPoints({2, 0, 0}, {2, 1, 0}, {2, 1, 1}, &plane));
  EXPECT_FLOAT_EQ(plane.a, 0.5f);
  EXPECT_FLOAT_EQ(plane.b, 0.0f);
  EXPECT_FLOAT_EQ(plane.c, 0.0f);
  EXPECT_FLOAT_EQ(plane.d, -1.0f);

  // The backdrop's left edge: x = -400.
  ASSERT_TRUE(PlaneFromPoints({-400, 0, 0}, {-400, -620, 0}, {-400, -620, 300}, &plane));
  EXPECT_FLOAT_EQ(plane.a, -1.0f / 400);
  EXPECT_FLOAT_EQ(plane.d, -1.0f);
}

TEST(PlaneFromPoints, FailsOnALineOrAPlaneThroughTheOrigin) {
  Plane plane{9, 9, 9, 9};
  EXPECT_FALSE(PlaneFromPoints({1, 1, 1}, {2, 2, 2}, {3, 3, 3}, &plane));  // on a line
  EXPECT_FALSE(PlaneFromPoints({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, &plane));  // z = 0
  EXPECT_FLOAT_EQ(plane.a, 9);
}

TEST(LineFromPoints, BothPlanesHoldBothPointsOneParallelToZTheOtherToY) {
  const D3DXVECTOR3 pairs[][2] = {
      {{0, 0, 0}, {-11.01815f, -19.950125f, 8.263612f}},
      {{1, 2, 3}, {4, -5, 6}},
      {{-400, 724.26f, -300}, {10, 10, 10}},
  };
  for (const auto& [p1, p2] : pairs) {
    Line line{};
    ASSERT_TRUE(LineFromPoints(p1, p2, &line));
    EXPECT_EQ(line.first.c, 0.0f);
    EXPECT_EQ(line.second.b, 0.0f);
    ExpectOnPlane(line.first, p1);
    ExpectOnPlane(line.first, p2);
    ExpectOnPlane(line.second, p1);
    ExpectOnPlane(line.second, p2);
  }
}

TEST(LineFromPoints, EqualPointsFail) {
  Line line{};
  EXPECT_FALSE(LineFromPoints({3, -2, 5}, {3, -2, 5}, &line));
  EXPECT_FALSE(LineFromPoints({0, 0, 0}, {0, 0, 0}, &line));
}

TEST(IntersectLinePlane, TakesEachPlanesDAsTheRightHandSide) {
  // The ray through the top-left corner of a 640x480 viewport at depth 0.5 (probe camera at the
  // origin looking along -Y, projection pi/4, 4/3, 10, 4000) against the backdrop's left-edge
  // plane: the solve meets the mirrored plane x = 400, at the far side of the eye.
  Line ray{};
  ASSERT_TRUE(LineFromPoints({-11.018150f, -19.950125f, 8.263612f}, {0, 0, 0}, &ray));
  const Plane edge{-1.0f / 400, 0, 0, -1};
  D3DXVECTOR3 meet(0, 0, 0);
  ASSERT_TRUE(IntersectLinePlane(edge, ray, &meet));
  ExpectVector(meet, 400, 724.264f, -300, 0.01f);
}

TEST(IntersectLinePlane, LineInAParallelPlaneFails) {
  // The Y axis never meets x = 1.
  Line axis{};
  ASSERT_TRUE(LineFromPoints({0, 0, 0}, {0, 1, 0}, &axis));
  D3DXVECTOR3 meet(5, 5, 5);
  EXPECT_FALSE(IntersectLinePlane({1, 0, 0, -1}, axis, &meet));
  ExpectVector(meet, 5, 5, 5, 0);
}

// ---- Start camera -------------------------------------------------------------------------------

// The quad's edges reach the viewport's at 300 / tan(pi/8) = 724.264 units; the quad is at
// y = -620.
constexpr float kStartEyeY = 724.2641f - 620.0f;

// A scene on the recording device with the camera set-up of the render host: projection pi/4,
// 4/3, 10, 4000, identity world and the resting camera.
class StartCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.m_pDevice = CRef<IDirect3DDevice9>(&device);
    D3DXMATRIX world, view;
    D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.3333334f, 10.0f, 4000.0f);
    device.SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixIdentity(&world);
    device.SetTransform(D3DTS_WORLD, &world);
    const D3DXVECTOR3 eye(0, 500, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device.SetTransform(D3DTS_VIEW, &view);
  }
  void TearDown() override { ReleaseBackdrop(scene); }

  CRecordingDevice device;
  CScene scene;
  D3DXMATRIX projection;
};

const D3DVIEWPORT9 kViewports[] = {
    {0, 0, 640, 480, 0, 1},
    {0, 0, 1920, 1080, 0, 1},
    {0, 0, 300, 200, 0, 1},
    {100, 50, 640, 480, 0, 1},  // a viewport away from the target's corner
};

TEST_F(StartCameraTest, EyeSitsInFrontOfTheQuadForAnyViewportAndBecomesTheView) {
  for (const D3DVIEWPORT9& vp : kViewports) {
    SCOPED_TRACE(::testing::Message()
                 << vp.X << "," << vp.Y << " " << vp.Width << "x" << vp.Height);
    device.SetViewport(vp);
    device.ClearLog();
    EXPECT_TRUE(FitStartCamera(scene));

    ExpectVector(scene.m_vStartEye, 0, kStartEyeY, 0, 2e-3f);
    ExpectVector(scene.m_vStartAt, 0, kStartEyeY - 1, 0, 2e-3f);
    ExpectVector(scene.m_vStartUp, 0, 0, 1, 0);
    EXPECT_NEAR(scene.m_vStartEye.y, 104.26f, 0.005f);  // 104.26 to two decimals
    EXPECT_NEAR(scene.m_vStartAt.y, 103.26f, 0.005f);

    auto views = device.Calls(RecordedCall::SetTransform);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].args[0], static_cast<DWORD>(D3DTS_VIEW));
    D3DXMATRIX expected;
    D3DXMatrixLookAtLH(&expected, &scene.m_vStartEye, &scene.m_vStartAt, &scene.m_vStartUp);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(views[0].matrix.m[r][c], expected.m[r][c]);
  }
}

TEST_F(StartCameraTest, QuadCornersLandOnTheViewportCorners) {
  scene.m_nScreenWidth = 1280;
  scene.m_nScreenHeight = 1024;
  ASSERT_EQ(CaptureBackdrop(scene), 1);
  auto created = device.Calls(RecordedCall::CreateVertexBuffer).at(0);
  auto bytes = device.VertexBufferBytes(static_cast<const IDirect3DVertexBuffer9*>(created.object));
  ASSERT_EQ(bytes.size(), 4 * sizeof(TBackdropVertex));
  TBackdropVertex quad[4];
  std::memcpy(quad, bytes.data(), sizeof quad);

  for (const D3DVIEWPORT9& vp : kViewports) {
    SCOPED_TRACE(::testing::Message()
                 << vp.X << "," << vp.Y << " " << vp.Width << "x" << vp.Height);
    device.SetViewport(vp);
    FitStartCamera(scene);
    D3DXMATRIX view, world;
    static_cast<D3DMATRIX&>(view) = device.Transform(D3DTS_VIEW);
    static_cast<D3DMATRIX&>(world) = device.Transform(D3DTS_WORLD);
    // Vertices 0..3: top-left, top-right, bottom-left, bottom-right.
    const float left = static_cast<float>(vp.X), top = static_cast<float>(vp.Y);
    const float right = left + static_cast<float>(vp.Width);
    const float bottom = top + static_cast<float>(vp.Height);
    const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
      D3DXVECTOR3 position(quad[i].x, quad[i].y, quad[i].z), screen;
      D3DXVec3Project(&screen, &position, &vp, &projection, &view, &world);
      EXPECT_NEAR(screen.x, corners[i][0], 0.5f) << "vertex " << i;
      EXPECT_NEAR(screen.y, corners[i][1], 0.5f) << "vertex " << i;
      EXPECT_GT(screen.z, 0.0f);  // in front of the near plane
      EXPECT_LT(screen.z, 1.0f);
    }
  }
}

// A round clock: the projection takes the viewport's shape and the quad the screen's, so the quad
// still fills the frame on a wide screen and a narrow one. Without it the projection stays 4:3.
TEST_F(StartCameraTest, RoundQuadCornersLandOnTheViewportCornersOfAScreenOfAnyShape) {
  device.SetViewport({0, 0, 1920, 1080, 0, 1});
  scene.SetupProjection();
  const D3DMATRIX fourByThree = device.Transform(D3DTS_PROJECTION);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(fourByThree.m[r][c], projection.m[r][c]);

  scene.m_bRound = TRUE;
  const DWORD screens[][2] = {{1920, 1080}, {2560, 1080}, {1280, 1024}, {640, 480}};
  for (const auto& size : screens) {
    SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
    scene.m_nScreenWidth = static_cast<int>(size[0]);
    scene.m_nScreenHeight = static_cast<int>(size[1]);
    const D3DVIEWPORT9 vp{0, 0, size[0], size[1], 0, 1};
    device.SetViewport(vp);
    device.ClearLog();
    scene.SetupProjection();
    ReleaseBackdrop(scene);
    ASSERT_EQ(CaptureBackdrop(scene), 1);
    auto created = device.Calls(RecordedCall::CreateVertexBuffer).at(0);
    auto bytes =
        device.VertexBufferBytes(static_cast<const IDirect3DVertexBuffer9*>(created.object));
    ASSERT_EQ(bytes.size(), 4 * sizeof(TBackdropVertex));
    TBackdropVertex quad[4];
    std::memcpy(quad, bytes.data(), sizeof quad);
    EXPECT_FLOAT_EQ(quad[0].z, 400.0f * static_cast<float>(size[1]) / static_cast<float>(size[0]));

    FitStartCamera(scene);
    D3DXMATRIX view, world, proj;
    static_cast<D3DMATRIX&>(view) = device.Transform(D3DTS_VIEW);
    static_cast<D3DMATRIX&>(world) = device.Transform(D3DTS_WORLD);
    static_cast<D3DMATRIX&>(proj) = device.Transform(D3DTS_PROJECTION);
    const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
      D3DXVECTOR3 position(quad[i].x, quad[i].y, quad[i].z), screen;
      D3DXVec3Project(&screen, &position, &vp, &proj, &view, &world);
      EXPECT_NEAR(screen.x, corners[i][0], 0.5f) << "vertex " << i;
      EXPECT_NEAR(screen.y, corners[i][1], 0.5f) << "vertex " << i;
    }
  }
}

TEST_F(StartCameraTest, DoesNotDependOnTheCameraInForce) {
  device.SetViewport(kViewports[0]);
  const D3DXVECTOR3 eye(300, -40, 90), at(1, 2, 3), up(0, 1, 0);
  D3DXMATRIX odd;
  D3DXMatrixLookAtLH(&odd, &eye, &at, &up);
  device.SetTransform(D3DTS_VIEW, &odd);
  FitStartCamera(scene);
  ExpectVector(scene.m_vStartEye, 0, kStartEyeY, 0, 2e-3f);
}

TEST_F(StartCameraTest, DegenerateProjectionLeavesTheProbeCameraAndStillSetsAView) {
  // A projection that nothing can invert, on an empty viewport.
  const D3DXMATRIX flat{};
  device.SetTransform(D3DTS_PROJECTION, &flat);
  device.SetViewport({0, 0, 0, 0, 0, 1});
  device.ClearLog();
  EXPECT_TRUE(FitStartCamera(scene));
  ExpectVector(scene.m_vStartEye, 0, 0, 0, 0);
  ExpectVector(scene.m_vStartAt, 0, -1, 0, 0);
  EXPECT_EQ(device.CountCalls(RecordedCall::SetTransform), 1u);
}

TEST_F(StartCameraTest, SceneWithoutDeviceIsLeftAlone) {
  scene.m_pDevice.Detach();
  scene.m_vStartEye = D3DXVECTOR3(1, 2, 3);
  EXPECT_TRUE(FitStartCamera(scene));
  ExpectVector(scene.m_vStartEye, 1, 2, 3, 0);
}

}  // namespace
