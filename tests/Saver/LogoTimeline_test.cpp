// The opening and the closing as frames on the recording device with a frozen clock: the logo's
// and the backdrop's opacity, the blending and the camera at chosen moments.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/framework/systime.h"
#include "tests/Saver/LogoFixture.h"

namespace {

using namespace logo_fixture;

// What one frame shows. Absent: not checked (the value no longer shows).
struct TFrameLook {
  std::optional<float> logoAlpha;      // every material of the model
  bool blending;                       // D3DRS_ALPHABLENDENABLE
  std::optional<float> backdropAlpha;  // absent: the backdrop quad is not drawn
  float viewFromStart;                 // 0: the start camera, 1: the resting camera
};

class LogoTimeline : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.loaded);
    UseScene(&fixture);
  }
  void TearDown() override {
    SetFakeClock(nullptr);
    ResetProcessState();
  }

  CScene& Scene() { return *m_current->scene; }
  // Frames go to another fixture scene, with the clock back at the start.
  void UseScene(CFixtureScene* other) {
    m_current = other;
    FakeClock clock{};
    clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 30, 0};
    clock.bFrozen = true;
    ASSERT_TRUE(SetFakeClock(&clock));
    m_now = 0;
  }

  // Moves the clock to `at` ms after the start and draws a frame.
  void FrameAt(DWORD at) {
    AdvanceFakeClock(at - m_now);
    m_now = at;
    m_current->device.ClearLog();
    Scene().Render();
  }

  void ExpectLook(const TFrameLook& look) {
    const CRecordingDevice& device = m_current->device;
    DWORD blend = 0;
    ASSERT_TRUE(device.RenderState(D3DRS_ALPHABLENDENABLE, &blend));
    EXPECT_EQ(blend, look.blending ? 1u : 0u);

    // The backdrop is the one strip of the frame; the logo's draws come after it.
    std::optional<float> backdropAlpha;
    const D3DMATERIAL9* current = nullptr;
    bool logoDrawn = false;
    for (const TRecord& r : device.Log()) {
      if (r.call == RecordedCall::SetMaterial) current = &r.material;
      if (r.call != RecordedCall::DrawPrimitive || current == nullptr) continue;
      if (r.args[0] == D3DPT_TRIANGLESTRIP) {
        backdropAlpha = current->Diffuse.a;
      } else if (look.logoAlpha) {
        EXPECT_FLOAT_EQ(current->Diffuse.a, *look.logoAlpha);
        logoDrawn = true;
      }
    }
    EXPECT_EQ(backdropAlpha.has_value(), look.backdropAlpha.has_value());
    if (backdropAlpha && look.backdropAlpha) {
      EXPECT_FLOAT_EQ(*backdropAlpha, *look.backdropAlpha);
    }
    EXPECT_EQ(Scene().m_bDrawBackdrop, look.backdropAlpha ? TRUE : FALSE);
    if (look.logoAlpha) {
      EXPECT_TRUE(logoDrawn);
      const C3dModel& model = Scene().m_model;
      ASSERT_EQ(model.m_nMaterials, 2);
      for (int i = 0; i < model.m_nMaterials; ++i)
        EXPECT_FLOAT_EQ(model.m_materials[i].material.Diffuse.a, *look.logoAlpha);
    }
    ExpectView(look.viewFromStart);
  }

  void ExpectView(float s) {
    auto lerp = [s](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
      return D3DXVECTOR3(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z));
    };
    const D3DXVECTOR3 eye = lerp(Scene().m_vStartEye, Scene().m_vEye);
    const D3DXVECTOR3 at = lerp(Scene().m_vStartAt, Scene().m_vAt);
    const D3DXVECTOR3 up = lerp(Scene().m_vStartUp, Scene().m_vUp);
    D3DXMATRIX expected;
    D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
    const D3DMATRIX view = m_current->device.Transform(D3DTS_VIEW);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(view.m[r][c], expected.m[r][c], 1e-3f) << r << c;
  }

  CFixtureScene fixture;
  CFixtureScene* m_current = &fixture;
  DWORD m_now = 0;
};

TEST_F(LogoTimeline, OpeningFadesTheLogoInAndTheDesktopOutWhileTheCameraPullsBack) {
  fixture.Arrange();
  ASSERT_TRUE(Scene().m_bBackdropCaptured);
  // The start camera differs from the resting one, or the view checks would prove nothing.
  ASSERT_LT(Scene().m_vStartEye.y, Scene().m_vEye.y - 100.0f);
  const struct {
    DWORD at;
    TFrameLook look;
  } frames[] = {
      {0, {0.0f, true, 1.0f, 0.0f}},     // looks like the desktop
      {5000, {0.5f, true, 0.5f, 0.5f}},  // halfway: the ease is symmetric
      {10000, {{}, false, {}, 1.0f}},    // over: opaque, no desktop, at rest
      {12000, {{}, false, {}, 1.0f}},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(::testing::Message() << f.at << " ms");
    FrameAt(f.at);
    ExpectLook(f.look);
    EXPECT_EQ(g_script.introActive, f.at < 10000 ? TRUE : FALSE);
  }
  DWORD src = 0, dest = 0;
  ASSERT_TRUE(fixture.device.RenderState(D3DRS_SRCBLEND, &src));
  ASSERT_TRUE(fixture.device.RenderState(D3DRS_DESTBLEND, &dest));
  EXPECT_EQ(src, DWORD{D3DBLEND_SRCALPHA});
  EXPECT_EQ(dest, DWORD{D3DBLEND_INVSRCALPHA});
}

// The opening counts from its first frame on the screen: a first frame that takes two seconds to
// make (shaders built on first use, a busy machine) still leaves the whole opening to be seen.
TEST_F(LogoTimeline, OpeningCountsFromItsFirstFrameOnTheScreen) {
  fixture.Arrange();
  bool first = true;
  fixture.device.m_onPresent = [&] {
    if (first) AdvanceFakeClock(2000);
    first = false;
  };
  FrameAt(0);
  ExpectLook({0.0f, true, 1.0f, 0.0f});
  m_now += 2000;
  fixture.device.m_onPresent = nullptr;
  FrameAt(m_now + 5000);
  ExpectLook({0.5f, true, 0.5f, 0.5f});
  FrameAt(m_now + 4990);
  EXPECT_TRUE(g_script.introActive);
  FrameAt(m_now + 10);
  EXPECT_FALSE(g_script.introActive);
}

// The closing plays the opening backwards from fully open over one second, whenever it starts:
// ended during the opening, the logo jumps to opaque and the camera to rest first. The desktop
// shows again only if it was captured. The frames after the second keep the last look.
TEST_F(LogoTimeline, ClosingPlaysTheOpeningBackwardsFromWhereverItStarts) {
  const struct {
    const char* name;
    bool captured;
    std::vector<DWORD> framesBefore;  // the closing starts at the last one
  } cases[] = {
      {"in the middle of the opening", true, {0, 5000}},
      {"after the opening", true, {0, 10000, 12000}},
      {"after the opening, no desktop captured", false, {0, 10000, 12000}},
      {"in the opening, no desktop captured", false, {0, 2500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFixtureScene fresh;
    ASSERT_TRUE(fresh.loaded);
    if (!c.captured) fresh.device.SetFrontBuffer(0, D3DERR_INVALIDCALL);
    fresh.Arrange();
    ASSERT_EQ(fresh.scene->m_bBackdropCaptured, c.captured ? TRUE : FALSE);
    UseScene(&fresh);
    for (DWORD at : c.framesBefore) FrameAt(at);
    const DWORD begin = c.framesBefore.back();
    BeginClosingEffect(Scene());
    EXPECT_FALSE(g_script.introActive);
    EXPECT_TRUE(g_script.closingActive);
    const std::optional<float> backdrop0 = c.captured ? std::optional(0.0f) : std::nullopt;
    const std::optional<float> backdropHalf = c.captured ? std::optional(0.5f) : std::nullopt;
    const struct {
      DWORD after;
      TFrameLook look;
    } frames[] = {
        {0, {1.0f, true, backdrop0, 1.0f}},
        {500, {0.5f, true, backdropHalf, 0.5f}},
        {1000, {0.5f, true, backdropHalf, 0.5f}},  // over: the last values stay
        {2000, {0.5f, true, backdropHalf, 0.5f}},
    };
    for (const auto& f : frames) {
      SCOPED_TRACE(::testing::Message() << f.after << " ms into the closing");
      FrameAt(begin + f.after);
      ExpectLook(f.look);
      EXPECT_TRUE(g_script.closingActive);
    }
    UseScene(&fixture);
  }
}

// Where no closing effect can show the desktop picture again, the opening's end lets it go; a
// closing started later anyway (it cannot be, in such a window) shows the logo alone.
TEST_F(LogoTimeline, WithoutAClosingToComeTheOpeningsEndReleasesTheDesktopPicture) {
  for (const BOOL after : {TRUE, FALSE}) {
    SCOPED_TRACE(after ? "a closing may come" : "no closing can come");
    CFixtureScene fresh;
    ASSERT_TRUE(fresh.loaded);
    fresh.scene->m_bBackdropAfterOpening = after;
    fresh.Arrange();
    UseScene(&fresh);
    const int withBackdrop = fresh.device.LiveObjects();
    FrameAt(0);
    FrameAt(9990);
    EXPECT_EQ(fresh.device.LiveObjects(), withBackdrop) << "kept through the opening";
    FrameAt(10000);
    EXPECT_EQ(fresh.device.LiveObjects(), after ? withBackdrop : withBackdrop - 2)
        << "the texture and the quad";
    EXPECT_EQ(Scene().m_bBackdropCaptured, after);
    BeginClosingEffect(Scene());
    FrameAt(10500);
    ExpectLook({0.5f, true, after ? std::optional(0.5f) : std::nullopt, 0.5f});
    UseScene(&fixture);
  }
}

}  // namespace
