// The desktop backdrop on the recording device: texture sizes and coordinates, the row copy, the
// quad, failures that leave nothing behind, drawing and release.
// Sections: Fixture | Sizes and quad | Row copy | Stage states | Failures | Drawing and release
#include "Saver/Render/Backdrop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BackdropDevice.h"
#include "Saver/Render/Scene.h"

namespace {

// ---- Fixture ------------------------------------------------------------------------------------

// The scene holds the device and its own backdrop, and goes before the device.
class BackdropTest : public ::testing::Test {
 protected:
  // Each test starts from a 64x48 screen with no rounding of the texture; a test that cares about
  // sizes calls UseScreen again before it captures.
  void SetUp() override {
    scene.m_pDevice = CRef<IDirect3DDevice9>(&device);
    UseScreen(64, 48, FALSE, FALSE);
  }

  // Sets only what the capture and the drawing read from the scene; resources already captured are
  // not redone. The diffuse alpha of 0.25 differs from the other components, so a material that
  // loses its alpha shows up in the comparison of the draw test.
  void UseScreen(int width, int height, BOOL widthPow2, BOOL heightPow2) {
    scene.m_nScreenWidth = width;
    scene.m_nScreenHeight = height;
    scene.m_bTexWidthPow2 = widthPow2;
    scene.m_bTexHeightPow2 = heightPow2;
    scene.m_mtrlBackdrop = D3DMATERIAL9{};
    scene.m_mtrlBackdrop.Diffuse = {1, 1, 1, 0.25f};
    scene.m_mtrlBackdrop.Ambient = {1, 1, 1, 1};
  }

  // Members are destroyed in reverse order of declaration, so the device has to stay above the
  // scene that points to it.
  CBackdropDevice device;
  CScene scene;
};

// The offset is in bytes and is not checked, so callers first assert that the buffer has its full
// 128 bytes. The copy avoids reading a float through a byte pointer.
float FloatAt(std::span<const BYTE> bytes, size_t offset) {
  float f;
  std::memcpy(&f, bytes.data() + offset, 4);
  return f;
}

// ---- Sizes and quad -----------------------------------------------------------------------------

TEST_F(BackdropTest, TextureIsRoundedUpOnlyWhereAskedAndCoordinatesShowTheCapturedPart) {
  // The coordinates are the screen size divided by the texture size: 1280 / 2048 = 0.625 and 768 /
  // 1024 = 0.75. A side that is not rounded, or is a power of two already, gives 1.
  struct Case {
    int width, height;
    BOOL widthPow2, heightPow2;
    UINT texWidth, texHeight;
    float u, v;
  };
  const Case cases[] = {
      {1280, 1024, TRUE, TRUE, 2048, 1024, 0.625f, 1.0f},
      {1280, 1024, FALSE, FALSE, 1280, 1024, 1.0f, 1.0f},
      {1024, 768, TRUE, FALSE, 1024, 768, 1.0f, 1.0f},  // already a power of two: stays
      {1024, 768, FALSE, TRUE, 1024, 1024, 1.0f, 0.75f},
      {1366, 768, TRUE, TRUE, 2048, 1024, 0.6669921875f, 0.75f},
      {1, 1, TRUE, TRUE, 1, 1, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << "x" << c.height << " pow2 " << c.widthPow2 << c.heightPow2);
    // A new device for each case keeps the lists of recorded calls to one capture, which the size
    // checks of 1 rely on. It is declared before the scene so that it outlives it.
    CBackdropDevice fresh;
    CScene s;
    s.m_pDevice = CRef<IDirect3DDevice9>(&fresh);
    s.m_nScreenWidth = c.width;
    s.m_nScreenHeight = c.height;
    s.m_bTexWidthPow2 = c.widthPow2;
    s.m_bTexHeightPow2 = c.heightPow2;
    ASSERT_EQ(CaptureBackdrop(s), 1);

    auto surfaces = fresh.Calls(RecordedCall::CreateOffscreenPlainSurface);
    ASSERT_EQ(surfaces.size(), 1u);
    // The surface has the exact screen size even when the texture is rounded up; only the texture
    // takes the power-of-two sizes.
    EXPECT_EQ(surfaces[0].args[0], static_cast<DWORD>(c.width));
    EXPECT_EQ(surfaces[0].args[1], static_cast<DWORD>(c.height));
    auto textures = fresh.Calls(RecordedCall::CreateTexture);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].args[0], c.texWidth);
    EXPECT_EQ(textures[0].args[1], c.texHeight);

    auto quads = fresh.Calls(RecordedCall::CreateVertexBuffer);
    ASSERT_EQ(quads.size(), 1u);
    auto bytes =
        fresh.VertexBufferBytes(static_cast<const IDirect3DVertexBuffer9*>(quads[0].object));
    // Four vertices of 32 bytes each. Within a vertex, u lies at byte 24 and v at byte 28, so u of
    // vertex 3 is at 3 * 32 + 24 = 120.
    ASSERT_EQ(bytes.size(), 128u);
    // Vertex 3 carries (u, v); vertices 1 and 2 one of them each.
    EXPECT_FLOAT_EQ(FloatAt(bytes, 3 * 32 + 24), c.u);
    EXPECT_FLOAT_EQ(FloatAt(bytes, 3 * 32 + 28), c.v);
    EXPECT_FLOAT_EQ(FloatAt(bytes, 1 * 32 + 24), c.u);
    EXPECT_FLOAT_EQ(FloatAt(bytes, 2 * 32 + 28), c.v);
  }
}

TEST_F(BackdropTest, CaptureAsksForTheDesignedResources) {
  UseScreen(1280, 1024, TRUE, TRUE);
  ASSERT_EQ(CaptureBackdrop(scene), 1);

  auto surface = device.Calls(RecordedCall::CreateOffscreenPlainSurface).at(0);
  EXPECT_EQ(surface.args[2], static_cast<DWORD>(D3DFMT_A8R8G8B8));
  EXPECT_EQ(surface.args[3], static_cast<DWORD>(D3DPOOL_SYSTEMMEM));
  auto copy = device.Calls(RecordedCall::GetFrontBufferData).at(0);
  EXPECT_EQ(copy.args[0], 0u);  // swap chain 0
  EXPECT_EQ(copy.object, surface.object);
  // The recorded arguments are not numbered like the parameters of CreateTexture: the level count
  // is left out, so usage is at index 2 and format at index 3.
  auto texture = device.Calls(RecordedCall::CreateTexture).at(0);
  EXPECT_EQ(texture.args[2], D3DUSAGE_DYNAMIC);
  EXPECT_EQ(texture.args[3], static_cast<DWORD>(D3DFMT_A8R8G8B8));
  // 0x112 is D3DFVF_XYZ, D3DFVF_NORMAL and D3DFVF_TEX1 together: 12 + 12 + 8 = 32 bytes a vertex,
  // 128 for the four.
  auto quad = device.Calls(RecordedCall::CreateVertexBuffer).at(0);
  EXPECT_EQ(quad.args[0], 128u);
  EXPECT_EQ(quad.args[1], 0u);
  EXPECT_EQ(quad.args[2], 0x112u);
  EXPECT_EQ(quad.args[3], static_cast<DWORD>(D3DPOOL_DEFAULT));

  // The surface is gone; the texture and the quad stay, nothing is left locked.
  EXPECT_EQ(device.LiveObjects(), 2);
  EXPECT_EQ(device.OpenLocks(), 0);
}

// The rectangle is 800 wide (x) and 600 high (z) at a constant y of -620. It keeps that 4:3 shape
// though the screen here is 5:4; the screen size only changes the texture coordinates.
TEST_F(BackdropTest, QuadIsA4By3RectangleFacingTheCameraWithVertex0TopLeft) {
  UseScreen(1280, 1024, TRUE, TRUE);
  ASSERT_EQ(CaptureBackdrop(scene), 1);
  auto created = device.Calls(RecordedCall::CreateVertexBuffer).at(0);
  auto bytes = device.VertexBufferBytes(static_cast<const IDirect3DVertexBuffer9*>(created.object));
  ASSERT_EQ(bytes.size(), 128u);

  // Each row is position, normal, then u and v. The order top left, top right, bottom left, bottom
  // right is what a triangle strip needs to cover the rectangle with two triangles.
  const float expected[4][8] = {
      {-400, -620, 300, 0, 1, 0, 0, 0},
      {400, -620, 300, 0, 1, 0, 0.625f, 0},
      {-400, -620, -300, 0, 1, 0, 0, 1},
      {400, -620, -300, 0, 1, 0, 0.625f, 1},
  };
  for (int v = 0; v < 4; ++v)
    for (int f = 0; f < 8; ++f)
      EXPECT_FLOAT_EQ(FloatAt(bytes, v * 32 + f * 4), expected[v][f])
          << "vertex " << v << " float " << f;
  // BackdropCorner has to equal the position of vertex 0, so moving the quad means changing both.
  EXPECT_FLOAT_EQ(BackdropCorner.x, -400);
  EXPECT_FLOAT_EQ(BackdropCorner.y, -620);
  EXPECT_FLOAT_EQ(BackdropCorner.z, 300);
}

// ---- Row copy -----------------------------------------------------------------------------------

TEST_F(BackdropTest, RowsAreCopiedThroughBothPitchesAndTheRestOfTheTextureIsLeftAlone) {
  struct Case {
    BOOL pow2;
    UINT texWidth, texHeight;
  };
  // A 5x3 screen whose surface rows carry 12 bytes of padding; the texture is 8x4 (its pitch
  // differs from the surface's) or 5x3.
  for (const Case& c : {Case{TRUE, 8, 4}, Case{FALSE, 5, 3}}) {
    SCOPED_TRACE(c.pow2 ? "rounded texture" : "exact texture");
    CBackdropDevice fresh;
    // This must come before the capture: it makes the device hand out pattern surfaces and fill
    // new textures with the marker. With 12 bytes of padding a surface row takes 5 * 4 + 12 = 32
    // bytes, of which the first 20 are pixels.
    fresh.ShowPattern(12);
    CScene s;
    s.m_pDevice = CRef<IDirect3DDevice9>(&fresh);
    s.m_nScreenWidth = 5;
    s.m_nScreenHeight = 3;
    s.m_bTexWidthPow2 = s.m_bTexHeightPow2 = c.pow2;
    ASSERT_EQ(CaptureBackdrop(s), 1);
    // Pattern surfaces are made without calling the base device, so their release is checked
    // through this separate count.
    EXPECT_EQ(fresh.LivePatternSurfaces(), 0);

    auto created = fresh.Calls(RecordedCall::CreateTexture).at(0);
    // The log keeps objects as untyped pointers, so the cast goes back through the base texture
    // type before going down to the texture. The scene still owns the texture; the test only
    // borrows it and must not release it.
    auto* texture = static_cast<IDirect3DTexture9*>(
        static_cast<IDirect3DBaseTexture9*>(const_cast<void*>(created.object)));
    D3DLOCKED_RECT rect{};
    ASSERT_EQ(texture->LockRect(0, &rect, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < c.texHeight; ++y)
      for (UINT x = 0; x < c.texWidth; ++x) {
        DWORD texel;
        std::memcpy(&texel, static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch + x * 4, 4);
        // Inside the captured part each pixel has its own value, for example 0xFF002004 at (4, 2),
        // so a shifted or skewed row is noticed. In the 8x4 texture 15 texels come from the screen
        // and the other 17 must still hold the marker.
        DWORD expected =
            (x < 5 && y < 3) ? CBackdropDevice::PatternPixel(x, y) : CBackdropDevice::kUnwritten;
        EXPECT_EQ(texel, expected) << "texel " << x << "," << y;
      }
    texture->UnlockRect(0);
  }
}

// ---- Stage states -------------------------------------------------------------------------------

// Stage 0 and sampler 0 as the fades need them, whatever happens to the capture.
void ExpectFadeStagesSetFirst(const CRecordingDevice& device) {
  // Colour is the texture times the lit diffuse colour, while alpha comes from the diffuse colour
  // alone, so the alpha values in the captured picture have no effect on the fade.
  const DWORD stages[][2] = {
      {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
  };
  const DWORD samplers[][2] = {{D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                               {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
  // Each scan runs through the whole log and lets later matches overwrite earlier ones, so the
  // last value set decides. A state that was never set stays false and fails too.
  const auto& log = device.Log();
  for (const auto& [type, value] : stages) {
    bool found = false;
    for (const TRecord& r : log)
      if (r.call == RecordedCall::SetTextureStageState && r.args[0] == 0 && r.args[1] == type)
        found = r.args[2] == value;
    EXPECT_TRUE(found) << "stage state " << type;
  }
  for (const auto& [type, value] : samplers) {
    bool found = false;
    for (const TRecord& r : log)
      if (r.call == RecordedCall::SetSamplerState && r.args[0] == 0 && r.args[1] == type)
        found = r.args[2] == value;
    EXPECT_TRUE(found) << "sampler state " << type;
  }
  // Before the first resource is asked for.
  for (const TRecord& r : log) {
    // Whichever comes first settles it: a stage state ends the loop quietly, a surface creation
    // fails the test. The sampler states are checked for their values only, not for their place in
    // the log.
    if (r.call == RecordedCall::CreateOffscreenPlainSurface) {
      ADD_FAILURE() << "a resource was created before the stage states were set";
      break;
    }
    if (r.call == RecordedCall::SetTextureStageState) break;
  }
}

TEST_F(BackdropTest, StageStatesLetTheLitAlphaThroughAfterASuccessfulCapture) {
  ASSERT_EQ(CaptureBackdrop(scene), 1);
  ExpectFadeStagesSetFirst(device);
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(BackdropTest, EveryFailingStepReleasesWhatItMadeAndReturns0) {
  // The failing step numbers count from 1, and 0 means that none fails. The last field is how many
  // objects had been created by then: a failing quad lock comes after surface, texture and quad,
  // hence 3.
  struct Case {
    const char* step;
    int failingCreation;  // 1 surface, 2 texture, 3 quad
    int failingLock;      // 1 surface, 2 texture, 3 quad
    bool frontBufferFails;
    int created;
  };
  const Case cases[] = {
      {"surface creation", 1, 0, false, 0}, {"front-buffer copy", 0, 0, true, 1},
      {"surface lock", 0, 1, false, 1},     {"texture creation", 2, 0, false, 1},
      {"texture lock", 0, 2, false, 2},     {"quad creation", 3, 0, false, 2},
      {"quad lock", 0, 3, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    CBackdropDevice fresh;
    if (c.failingCreation) fresh.FailCreation(c.failingCreation);
    // The second argument is the number of locks that still succeed first: for the quad, 3 - 1 = 2
    // locks pass and the third fails.
    if (c.failingLock) fresh.FailNextLocks(1, c.failingLock - 1);
    // This error reaches the capture because pattern mode is off here; in pattern mode the device
    // fills the surface itself and reports success.
    if (c.frontBufferFails) fresh.SetFrontBuffer(0xFF000000, D3DERR_INVALIDCALL);
    CScene s;
    s.m_pDevice = CRef<IDirect3DDevice9>(&fresh);
    s.m_nScreenWidth = 320;
    s.m_nScreenHeight = 200;
    s.m_bTexWidthPow2 = s.m_bTexHeightPow2 = TRUE;

    EXPECT_EQ(CaptureBackdrop(s), 0);
    // Created and live objects are compared separately: the first shows that the capture got as
    // far as the intended step, the second that it cleaned up from there.
    EXPECT_EQ(fresh.CreatedObjects(), c.created);
    EXPECT_EQ(fresh.LiveObjects(), 0);
    EXPECT_EQ(fresh.OpenLocks(), 0);
    EXPECT_EQ(fresh.OverReleases(), 0);
    ExpectFadeStagesSetFirst(fresh);

    // Nothing is left to draw or to release.
    fresh.ClearLog();
    DrawBackdrop(s);
    EXPECT_TRUE(fresh.Log().empty());
    ReleaseBackdrop(s);
    EXPECT_EQ(fresh.OverReleases(), 0);
    EXPECT_EQ(fresh.LiveObjects(), 0);
  }
}

TEST_F(BackdropTest, ScreenWithNoPixelsIsRefusedWithoutTouchingTheDevice) {
  // The sizes are signed, and a negative one converted to UINT would become huge, so it has to be
  // refused like zero. The three rounds share one device, so the counts must stay at zero
  // throughout.
  for (auto [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{-1, -1}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    UseScreen(w, h, TRUE, TRUE);
    EXPECT_EQ(CaptureBackdrop(scene), 0);
    EXPECT_EQ(device.CreatedObjects(), 0);
    EXPECT_EQ(device.CountCalls(RecordedCall::CreateOffscreenPlainSurface), 0u);
  }
}

TEST_F(BackdropTest, SceneWithoutDeviceIsRefused) {
  // The scene loses its device while the test keeps its own, whose empty log then shows that
  // neither the capture nor the drawing reached it.
  scene.m_pDevice.Detach();
  EXPECT_EQ(CaptureBackdrop(scene), 0);
  DrawBackdrop(scene);
  EXPECT_TRUE(device.Log().empty());
}

// ---- Drawing and release ------------------------------------------------------------------------

// The quad lies behind the whole logo, so it is drawn without depth; depth, texture and specular
// are as before afterwards.
TEST_F(BackdropTest, DrawSetsUpTheQuadDrawsOneStripAndRestoresTheStates) {
  ASSERT_EQ(CaptureBackdrop(scene), 1);
  // The objects have to be looked up before the log is cleared, since the creation records go with
  // it.
  auto textureObject = device.Calls(RecordedCall::CreateTexture).at(0).object;
  auto quadObject = device.Calls(RecordedCall::CreateVertexBuffer).at(0).object;
  device.ClearLog();
  DrawBackdrop(scene);

  const auto& log = device.Log();
  struct Step {
    RecordedCall call;
    DWORD a0, a1, a2;
  };
  // The whole log must match, so one extra state change fails the test. Stride 32 is the vertex
  // size, and the strip of four vertices makes 2 triangles. The states are put back in the reverse
  // order of their setting.
  const Step steps[] = {
      {RecordedCall::SetRenderState, D3DRS_SPECULARENABLE, FALSE, 0},
      {RecordedCall::SetRenderState, D3DRS_ZENABLE, D3DZB_FALSE, 0},
      {RecordedCall::SetTexture, 0, 0, 0},
      {RecordedCall::SetMaterial, 0, 0, 0},
      {RecordedCall::SetStreamSource, 0, 0, 32},
      {RecordedCall::SetFVF, 0x112, 0, 0},
      {RecordedCall::DrawPrimitive, D3DPT_TRIANGLESTRIP, 0, 2},
      {RecordedCall::SetTexture, 0, 0, 0},
      {RecordedCall::SetRenderState, D3DRS_ZENABLE, D3DZB_TRUE, 0},
      {RecordedCall::SetRenderState, D3DRS_SPECULARENABLE, TRUE, 0},
  };
  ASSERT_EQ(log.size(), std::size(steps));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "call " << i << " " << RecordedCallName(log[i].call));
    EXPECT_EQ(log[i].call, steps[i].call);
    EXPECT_EQ(log[i].args[0], steps[i].a0);
    EXPECT_EQ(log[i].args[1], steps[i].a1);
    EXPECT_EQ(log[i].args[2], steps[i].a2);
  }
  // Pointers are recorded apart from the numeric arguments, so they are checked here by step: 2
  // binds the texture, 4 the quad, and 7 unbinds the texture so that the device no longer refers
  // to it.
  EXPECT_EQ(log[2].object, textureObject);
  EXPECT_EQ(log[4].object, quadObject);
  EXPECT_EQ(log[7].object, nullptr);
  // The fade's alpha travels with the material.
  EXPECT_EQ(std::memcmp(&log[3].material, &scene.m_mtrlBackdrop, sizeof(D3DMATERIAL9)), 0);
}

TEST_F(BackdropTest, ReleaseGoesQuadThenTextureAndOnlyOnce) {
  // This must precede the capture, because objects are wrapped for logging when they are created.
  // The screen surface is not wrapped, so its release inside the capture leaves the list empty.
  device.LogReleases();
  ASSERT_EQ(CaptureBackdrop(scene), 1);
  ASSERT_TRUE(device.Releases().empty());

  ReleaseBackdrop(scene);
  EXPECT_EQ(device.Releases(), (std::vector<std::string>{"quad", "texture"}));
  EXPECT_EQ(device.LiveObjects(), 0);
  // The second call must find nothing to release, so the list stays at two entries.
  ReleaseBackdrop(scene);
  EXPECT_EQ(device.Releases().size(), 2u);
  EXPECT_EQ(device.OverReleases(), 0);
}

TEST_F(BackdropTest, ReleaseAfterAFailedQuadReleasesNothingMore) {
  device.LogReleases();
  // The capture creates surface, texture and quad in that order, so the third creation is the
  // quad. The capture releases the texture itself, which gives the single entry before
  // ReleaseBackdrop is called.
  device.FailCreation(3);
  ASSERT_EQ(CaptureBackdrop(scene), 0);
  EXPECT_EQ(device.Releases(), (std::vector<std::string>{"texture"}));
  ReleaseBackdrop(scene);
  EXPECT_EQ(device.Releases(), (std::vector<std::string>{"texture"}));
  EXPECT_EQ(device.OverReleases(), 0);
}

}  // namespace
