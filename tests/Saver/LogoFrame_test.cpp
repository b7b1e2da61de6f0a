// The saver's frame with the real logo on the recording device: the opening, the running clock
// with a minute's ring spin, the swing and the closing effect, as the frame loop drives them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "3d/Load3ds.h"
#include "Saver/MyScript.h"
#include "Saver/Render/Backdrop.h"
#include "platform/d3d9/recording/RecordingDevice.h"
#include "platform/framework/systime.h"
#include "tests/Saver/LogoFixture.h"
#include "tests/support/allocation_counter.h"

namespace {

class LogoFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    m_device.SetRecording(false);
    m_scene->m_pDevice = CRef<IDirect3DDevice9>(&m_device);
    m_scene->m_nScreenWidth = 64;
    m_scene->m_nScreenHeight = 48;
    T3dsScene records;
    CLoad3ds reader;
    ASSERT_TRUE(reader.Load(QRXLOGO_MODEL, records));
    ASSERT_TRUE(m_scene->m_model.Build(&m_device, records));
    m_scene->m_bBackdropCaptured = m_scene->m_bDrawBackdrop = CaptureBackdrop(*m_scene);
    SetupLogo(*m_scene);
    m_scene->SetupLight();
    m_scene->SetupCamera();
    m_scene->m_bStartIntro = TRUE;
    m_scene->m_bPendulous = TRUE;
  }

  void TearDown() override {
    SetFakeClock(nullptr);
    m_scene->m_model.Clear();
    if (m_scene->m_bBackdropCaptured) ReleaseBackdrop(*m_scene);
    m_scene->m_pDevice.Detach();  // not the scene's to release
    EXPECT_EQ(m_device.LiveObjects(), 0);
  }

  // A frozen clock two seconds before a full minute, so the frames below cross into it.
  static void PinClock() {
    FakeClock clock{};
    clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 58, 0};
    clock.bFrozen = true;
    ASSERT_TRUE(SetFakeClock(&clock));
  }

  CRecordingDevice m_device;
  std::unique_ptr<CScene> m_scene = std::make_unique<CScene>();
};

// Once the first frame has run, no frame allocates: not the opening's fades, the clock, a new
// minute's ring spin, the swing, nor the closing effect and the frames after it.
TEST_F(LogoFrame, FramesAllocateNothing) {
  PinClock();
  m_scene->Render();
  qrx::test::BeginCountingAllocations();
  for (int i = 0; i < 400; ++i) {  // 4 s: past the minute, rings spinning
    AdvanceFakeClock(10);
    m_scene->Render();
  }
  BeginClosingEffect(*m_scene);
  for (int i = 0; i < 150; ++i) {  // past the one-second closing
    AdvanceFakeClock(10);
    m_scene->Render();
  }
  EXPECT_EQ(qrx::test::EndCountingAllocations(), 0);
  EXPECT_TRUE(g_script.closingActive);
}

// The hands show the pinned time, the rings spin after the full minute, "Main" swings.
TEST_F(LogoFrame, ClockMovesTheNamedParts) {
  PinClock();
  m_scene->Render();
  const LogoScript& g = g_script;
  ASSERT_NE(g.secondHand, nullptr);
  EXPECT_TRUE(g.secondHand->bMotion);
  EXPECT_FALSE(g.ringOuter->bMotion);
  AdvanceFakeClock(2500);  // 10:09:00.500
  m_scene->Render();
  EXPECT_TRUE(g.ringSpinActive);
  EXPECT_TRUE(g.ringOuter->bMotion && g.ringMiddle->bMotion && g.ringInner->bMotion);
  EXPECT_TRUE(g.mainGroup->bMotion);
  // The minute hand points at 9 minutes: a turn of 9/60 about +Y.
  D3DXMATRIX expected;
  D3DXMatrixRotationY(&expected, 9 * 0.016666668f * 6.2831855f);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(g.minuteHand->matMotion.m[r][c], expected.m[r][c]);
  AdvanceFakeClock(3000);  // 10:09:03.500: the spin is over, the rings rest
  m_scene->Render();
  EXPECT_FALSE(g.ringSpinActive);
  EXPECT_FALSE(g.ringOuter->bMotion);
}

// The backdrop is drawn without depth (Backdrop.cpp), which needs every drawn part of the logo in
// front of its plane however the part turns or swings. Every motion turns about an axis through
// the origin, or a text piece about its placement: so no point of a part comes further from the
// origin than its placement's length plus its own farthest vertex.
TEST_F(LogoFrame, EveryPartStaysInFrontOfTheBackdrop) {
  float reach = 0;
  int meshes = 0;
  std::vector<const T3dGroup*> groups = {m_scene->m_model.m_pRoot};
  while (!groups.empty()) {
    const T3dGroup* group = groups.back();
    groups.pop_back();
    for (int i = 0; i < group->nChildren; ++i) {
      const T3dChild& child = group->children[static_cast<size_t>(i)];
      if (child.nKind == CHILD_GROUP) {
        groups.push_back(static_cast<const T3dGroup*>(child.pNode));
        continue;
      }
      const auto* mesh = static_cast<const T3dMesh*>(child.pNode);
      const D3DXMATRIX& p = mesh->matPlacement;
      const float moved = mesh->bPlacement ? std::hypot(p._41, p._42, p._43) : 0.0f;
      float radius = 0;
      for (const D3DXVECTOR3& v : logo_fixture::Positions(m_device, *mesh))
        radius = std::max(radius, std::hypot(v.x, v.y, v.z));
      reach = std::max(reach, moved + radius);
      ++meshes;
    }
  }
  EXPECT_EQ(meshes, 52);
  EXPECT_LT(reach, -BackdropCorner.y) << "a part can reach the backdrop's plane";
  std::printf("[ measured ] the logo reaches %.1f units from its centre\n", reach);
}

// With the frame-rate readout on, frames still allocate nothing, its renewals included.
TEST_F(LogoFrame, FramesWithTheFrameRateReadoutAllocateNothing) {
  if (!QGuiApplication::instance()) {  // the readout draws its glyphs with the application's fonts
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "saver_frame_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  PinClock();
  m_device.SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 0, 1});
  ASSERT_TRUE(m_scene->ShowFrameRate());
  m_scene->Render();
  qrx::test::BeginCountingAllocations();
  for (int i = 0; i < 300; ++i) {  // three renewals
    AdvanceFakeClock(10);
    m_scene->Render();
  }
  EXPECT_EQ(qrx::test::EndCountingAllocations(), 0);
  EXPECT_STREQ(m_scene->m_fps.Value(0), "100.0");
  m_scene->m_fps.Release();
}

}  // namespace
