// The committed logo model, read with the saver's own 3DS reader: every part the saver looks
// up is there, faces the camera, fits the view and stacks in depth as the animation needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "3d/Load3ds.h"
#include "logo_parts.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/framework/msgbox.h"

namespace {

using logo_test::IsBaked;

// Only names that pass IsBaked get this factor; rings, numbers and hands keep the size they have
// in the file.
constexpr float kBake = 0.8f;  // the set-up's shrink of letters, text and leaves

// Starts inside out, so the first point sets both ends of each axis. A box that never receives a
// point keeps min at 1e30 and max at -1e30, and its Centre is then 0.
struct Box {
  float min[3] = {1e30f, 1e30f, 1e30f};
  float max[3] = {-1e30f, -1e30f, -1e30f};
  float Centre(int axis) const { return (min[axis] + max[axis]) / 2; }
};

// Gives 59 names: 32 from the five lists and 27 text pieces (8 + 10 + 9). The presence test
// compares this total with the object count, so a part added to the model needs its name in one of
// the lists.
std::vector<std::string> AllNames() {
  std::vector<std::string> all;
  for (const auto* list : {&logo_test::kRings, &logo_test::kLetters, &logo_test::kNumbers,
                           &logo_test::kHands, &logo_test::kLeaves}) {
    all.insert(all.end(), list->begin(), list->end());
  }
  const auto text = logo_test::TextPieces();
  all.insert(all.end(), text.begin(), text.end());
  return all;
}

// The model is loaded once for the whole suite and shared through static members, so the tests
// must treat the scene as read-only. Load results are kept in s_loaded and s_messages, because the
// checks on them run later, in SetUp.
class LogoFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_scene = new T3dsScene;
    s_messages = 0;
    // Counts the reader's messages and answers OK, so that a bad file cannot stop the run at a
    // dialog. The lambda captures nothing, since the counter is static, and the hook is taken out
    // again right after the load.
    SetMessageBoxHook([](HWND, const char*, const char*, UINT) {
      ++s_messages;
      return IDOK;
    });
    CLoad3ds reader;
    s_loaded = reader.Load(QRX_LOGO_FILE, *s_scene) != 0;
    SetMessageBoxHook({});
  }
  static void TearDownTestSuite() {
    delete s_scene;
    s_scene = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs its checks
    // on a scene that failed to load.
    ASSERT_TRUE(s_loaded) << "cannot load " << QRX_LOGO_FILE;
    ASSERT_EQ(s_messages, 0) << "the reader complained about the file";
  }

  static const T3dsObject* Find(const std::string& name) {
    for (int i = 0; i < s_scene->nObjects; ++i) {
      if (name == s_scene->pObjects[i]->szName) return s_scene->pObjects[i];
    }
    return nullptr;
  }
  static const T3dsMaterial* FindMaterial(const char* name) {
    for (int i = 0; i < s_scene->nMaterials; ++i) {
      if (std::string(name) == s_scene->pMaterials[i]->szName) return s_scene->pMaterials[i];
    }
    return nullptr;
  }
  // Where the vertex shows once the set-up has shrunk the baked parts.
  static D3DXVECTOR3 Shown(const T3dsObject& o, int v) {
    // A vertex at x = 100 shows at 80 in Letter_R but stays at 100 in RingOuter. Positions must
    // pass through here before parts are compared, or baked and unbaked ones would be measured on
    // different scales.
    const float s = IsBaked(o.szName) ? kBake : 1.0f;
    return {o.pVertices[3 * v] * s, o.pVertices[3 * v + 1] * s, o.pVertices[3 * v + 2] * s};
  }
  static Box BoundsOf(const std::string& name) {
    Box b;
    const T3dsObject* o = Find(name);
    // An unknown name yields the untouched inside-out box rather than a failure, so most callers
    // assert that Find succeeds as well.
    if (!o) return b;
    for (int v = 0; v < o->nVertices; ++v) {
      const D3DXVECTOR3 p = Shown(*o, v);
      const float c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        b.min[k] = std::min(b.min[k], c[k]);
        b.max[k] = std::max(b.max[k], c[k]);
      }
    }
    return b;
  }
  static D3DXMATRIX RestingViewProjection() {
    // The eye sits on +Y and looks at the origin with +Z up: X runs to the right of the screen, Z
    // runs up it, and a larger Y is nearer to the viewer. The depth checks in the tests below rest
    // on this.
    const D3DXVECTOR3 eye(0, 500, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMATRIX view, proj, vp;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The vertical angle is 45 degrees, so in the plane y = 0 the view reaches 500 * tan(22.5) =
    // 207 units up and down, and 276 to each side at 4:3.
    D3DXMatrixPerspectiveFovLH(&proj, 0.7853982f, 1.3333334f, 10.0f, 4000.0f);
    // Vectors are rows here, so the view is applied first and the projection second; swapping the
    // two factors would give a different transform.
    return *D3DXMatrixMultiply(&vp, &view, &proj);
  }

  static T3dsScene* s_scene;
  static bool s_loaded;
  static int s_messages;
};

T3dsScene* LogoFile::s_scene = nullptr;
bool LogoFile::s_loaded = false;
int LogoFile::s_messages = 0;

TEST_F(LogoFile, EveryPartIsPresentWithFacesAndAKnownMaterial) {
  for (const std::string& name : AllNames()) {
    SCOPED_TRACE(name);
    const T3dsObject* o = Find(name);
    ASSERT_NE(o, nullptr);
    EXPECT_GT(o->nFaces, 0);
    EXPECT_NE(FindMaterial(o->szMaterial), nullptr) << "material \"" << o->szMaterial << "\"";
    EXPECT_EQ(o->nSmoothing, o->nFaces) << "one smoothing group per face";
  }
  // Each name was found above, so equal counts leave no room for an object the lists do not
  // mention.
  EXPECT_EQ(s_scene->nObjects, static_cast<int>(AllNames().size())) << "no stray objects";
}

TEST_F(LogoFile, NoFaceIsTooSmallToHaveANormal) {
  for (int i = 0; i < s_scene->nObjects; ++i) {
    const T3dsObject& o = *s_scene->pObjects[i];
    for (int f = 0; f < o.nFaces; ++f) {
      // The normals are stored per face, three floats each. A face without area has no direction
      // to normalise, so its length would miss 1.
      const float* n = &o.pNormals[3 * f];
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      ASSERT_NEAR(len, 1.0f, 1e-3f) << o.szName << " face " << f;
    }
  }
}

TEST_F(LogoFile, FrontCapsOfLettersTextAndNumbersFaceTheCamera) {
  std::vector<std::string> names = logo_test::kLetters;
  names.insert(names.end(), logo_test::kNumbers.begin(), logo_test::kNumbers.end());
  const auto text = logo_test::TextPieces();
  names.insert(names.end(), text.begin(), text.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const T3dsObject* o = Find(name);
    ASSERT_NE(o, nullptr);
    const float front = BoundsOf(name).max[1];
    int capFaces = 0;
    for (int f = 0; f < o->nFaces; ++f) {
      const T3dsFace& face = o->pFaces[f];
      // The largest Y is the front plane. All three corners must lie within 0.001 of it, which
      // leaves out bevel and side faces, as they have at least one corner further back.
      const bool onFront = Shown(*o, face.a).y > front - 1e-3f &&
                           Shown(*o, face.b).y > front - 1e-3f &&
                           Shown(*o, face.c).y > front - 1e-3f;
      if (!onFront) continue;
      ++capFaces;
      // The Y part of a unit normal is the cosine of its tilt, so 0.999 allows about 2.5 degrees.
      EXPECT_GT(o->pNormals[3 * f + 1], 0.999f) << "front face " << f << " turns away";
    }
    // Without this, a part with no flat front would pass, because the loop would have checked
    // nothing.
    EXPECT_GT(capFaces, 0) << "no flat front";
  }
}

TEST_F(LogoFile, EverythingFitsTheViewOfTheRestingCamera) {
  const D3DXMATRIX vp = RestingViewProjection();
  for (int i = 0; i < s_scene->nObjects; ++i) {
    const T3dsObject& o = *s_scene->pObjects[i];
    SCOPED_TRACE(o.szName);
    for (int v = 0; v < o.nVertices; ++v) {
      const D3DXVECTOR3 p = Shown(o, v);
      D3DXVECTOR3 clip;
      // TransformCoord divides by w, so the edges of the view are at -1 and 1 in x and y. A vertex
      // behind the eye comes out with z above 1 and fails the last check, even if its x and y look
      // fine.
      D3DXVec3TransformCoord(&clip, &p, &vp);
      ASSERT_LT(std::abs(clip.x), 1.0f) << "vertex " << v;
      ASSERT_LT(std::abs(clip.y), 1.0f) << "vertex " << v;
      ASSERT_GT(clip.z, 0.0f) << "vertex " << v;  // clip z is [0,1]: 0 is the near plane
      ASSERT_LT(clip.z, 1.0f) << "vertex " << v;
    }
  }
}

TEST_F(LogoFile, RingsStayInViewWhileTheyTurnAboutAxesInTheScreenPlane) {
  const D3DXMATRIX vp = RestingViewProjection();
  for (const std::string& name : logo_test::kRings) {
    SCOPED_TRACE(name);
    const T3dsObject* o = Find(name);
    ASSERT_NE(o, nullptr);
    const Box b = BoundsOf(name);
    // The view reaches 207 units from the centre at y = 0, so this limit leaves about 15 units of
    // background.
    EXPECT_LT(std::max(b.max[2], -b.min[2]), 192.0f) << "a margin of background above and below";
    // Twelve axes, 30 degrees apart, all lie in the XZ plane, which is parallel to the screen.
    // Each is tried in turns of 15 degrees; step 0 is left out because the resting pose has its
    // own test.
    for (int axis = 0; axis < 12; ++axis) {
      const float theta = axis * 6.2831855f / 12;
      const D3DXVECTOR3 dir(std::cos(theta), 0, std::sin(theta));
      for (int step = 1; step < 24; ++step) {
        D3DXMATRIX turn, m;
        D3DXMatrixRotationAxis(&turn, &dir, step * 6.2831855f / 24);
        // The turn comes first, about the origin in model space, and only then the camera; the
        // other order would rotate points that are already projected.
        D3DXMatrixMultiply(&m, &turn, &vp);
        for (int v = 0; v < o->nVertices; ++v) {
          const D3DXVECTOR3 p = Shown(*o, v);
          D3DXVECTOR3 clip;
          D3DXVec3TransformCoord(&clip, &p, &m);
          ASSERT_LT(std::max(std::abs(clip.x), std::abs(clip.y)), 1.0f)
              << "axis " << axis << " step " << step;
        }
      }
    }
  }
}

TEST_F(LogoFile, HandsPointAtTwelveFromTheCentreAndStackInFrontOfTheDial) {
  float dialFront = -1e30f;
  std::vector<std::string> dial = logo_test::kLetters;
  dial.insert(dial.end(), logo_test::kNumbers.begin(), logo_test::kNumbers.end());
  const auto text = logo_test::TextPieces();
  dial.insert(dial.end(), text.begin(), text.end());
  // Ends as the Y of the frontmost point among letters, numbers and text, which is the level the
  // hands must clear.
  for (const std::string& name : dial) dialFront = std::max(dialFront, BoundsOf(name).max[1]);

  // Both values move on with each hand, so the check depends on kHands being listed from back to
  // front. If the dial ends at y = 10, the hour hand must start at 12 or more; if that hand ends
  // at 14, the minute hand must start at 16 or more.
  float below = dialFront, shorter = 0;
  for (const std::string& name : logo_test::kHands) {  // hour, minute, second
    SCOPED_TRACE(name);
    ASSERT_NE(Find(name), nullptr);
    const Box b = BoundsOf(name);
    EXPECT_NEAR(b.Centre(0), 0.0f, 0.01f) << "symmetric about the 12 o'clock line";
    EXPECT_LT(b.min[2], 0.0f) << "the hub surrounds the centre";
    EXPECT_GT(b.max[2], shorter) << "each hand longer than the one behind it";
    EXPECT_GE(b.min[1], below + 2.0f) << "depth steps of 2 units keep 16-bit depth apart";
    below = b.max[1];
    shorter = b.max[2];
  }
}

TEST_F(LogoFile, TextPiecesTurnBehindTheHands) {
  // A piece turns about the vertical line through its centre, so it sweeps out to its
  // farthest corner's distance from that line, towards the camera too.
  const float hands = BoundsOf("Hour").min[1];
  for (const std::string& name : logo_test::TextPieces()) {
    SCOPED_TRACE(name);
    const T3dsObject* o = Find(name);
    ASSERT_NE(o, nullptr);
    const Box b = BoundsOf(name);
    float reach = 0;
    for (int v = 0; v < o->nVertices; ++v) {
      const D3DXVECTOR3 p = Shown(*o, v);
      // The line is parallel to Z, so height plays no part in the distance. A corner 6 units
      // across and 8 units deep from the centre sweeps a circle of radius 10.
      reach = std::max(reach, std::hypot(p.x - b.Centre(0), p.y - b.Centre(1)));
    }
    EXPECT_LT(b.Centre(1) + reach, hands);
  }
}

TEST_F(LogoFile, TextPiecesReadInThreeRowsLeftToRightBelowTheCentre) {
  // Starting from 0 makes the first row lie wholly below the centre of the dial; after that, each
  // row is held below the lowest point of the row before.
  float rowAboveBottom = 0;
  for (int row = 1; row <= 3; ++row) {
    float top = -1e30f, bottom = 1e30f, left = -1e30f;
    for (int col = 1; col <= logo_test::kRowLength[row - 1]; ++col) {
      const std::string name = logo_test::TextPieceName(row, col);
      SCOPED_TRACE(name);
      const Box b = BoundsOf(name);
      // Here left is the right edge of the previous piece, and -1e30 before the first column. The
      // centre must lie beyond that edge, while the piece's own left side may reach back over it
      // by up to half a unit.
      EXPECT_GT(b.Centre(0), left) << "columns run left to right";
      EXPECT_GT(b.min[0], left - 0.5f) << "pieces do not overlap their left neighbour";
      left = b.max[0];
      top = std::max(top, b.max[2]);
      bottom = std::min(bottom, b.min[2]);
    }
    EXPECT_LT(top, rowAboveBottom) << "row " << row << " lies below the one above";
    rowAboveBottom = bottom;
  }
}

TEST_F(LogoFile, HourNumbersStandAtTheirPlacesInsideTheRings) {
  float innerRing = 1e30f;
  const T3dsObject* ring = Find("RingInner");
  ASSERT_NE(ring, nullptr);
  for (int v = 0; v < ring->nVertices; ++v) {
    const D3DXVECTOR3 p = Shown(*ring, v);
    // The nearest ring vertex to the centre, measured in the XZ plane, gives the radius within
    // which the numbers must stay.
    innerRing = std::min(innerRing, std::hypot(p.x, p.z));
  }
  for (const std::string& name : logo_test::kNumbers) {
    SCOPED_TRACE(name);
    const T3dsObject* o = Find(name);
    ASSERT_NE(o, nullptr);
    const Box b = BoundsOf(name);
    const float hour = static_cast<float>(std::atoi(name.c_str()));
    // With x first and z second, the angle is 0 at the top and grows towards +X: the number 3, at
    // x > 0 and z = 0, gives pi/2.
    const float angle = std::atan2(b.Centre(0), b.Centre(2));  // clockwise from 12
    float wanted = hour * 3.1415927f / 6;
    // atan2 answers between -pi and pi, so hours past 6 need a full turn taken off: 9 goes from
    // 3pi/2 to -pi/2, and 12 from 2pi to 0. The tolerance of 0.03 is about 1.7 degrees.
    if (wanted > 3.1415927f) wanted -= 6.2831855f;
    EXPECT_NEAR(angle, wanted, 0.03f);
    for (int v = 0; v < o->nVertices; ++v) {
      const D3DXVECTOR3 p = Shown(*o, v);
      ASSERT_LT(std::hypot(p.x, p.z), innerRing - 2.0f) << "vertex " << v;
    }
  }
}

// The saver's lighting of a flat front at the centre of a part, with the whole logo swung by
// `swingDegrees` about the vertical axis: one white point light at (-450, 450, 450), a global
// ambient of 85/255, the camera at (0, 500, 0). Channels 0-255, not yet clamped.
struct Lit {
  float rgb[3];
  float specular;  // what the highlight adds to the brightest channel
};

// Works out ambient, diffuse and a half-vector highlight at a single point. The normal is fixed as
// the part's front, so the result does not hold for bevels or sides.
Lit LightFront(const T3dsMaterial& m, const D3DXVECTOR3& centre, float swingDegrees) {
  const auto unit = [](float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    return D3DXVECTOR3(x / len, y / len, z / len);
  };
  const auto dot = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  // The swing turns the part and its normal (0, 1, 0) about +Z.
  const float a = swingDegrees * 3.1415927f / 180, c = std::cos(a), s = std::sin(a);
  const D3DXVECTOR3 p(centre.x * c - centre.y * s, centre.x * s + centre.y * c, centre.z);
  // A positive swing turns the front towards -X, where the light is. For a part at the origin, N.L
  // is 0.58 at rest, 0.75 at +22.5 degrees and 0.31 at -22.5.
  const D3DXVECTOR3 n(-s, c, 0);
  const D3DXVECTOR3 l = unit(-450 - p.x, 450 - p.y, 450 - p.z);
  const D3DXVECTOR3 v = unit(-p.x, 500 - p.y, -p.z);
  const D3DXVECTOR3 h = unit(l.x + v.x, l.y + v.y, l.z + v.z);
  const float nl = std::max(0.0f, dot(n, l));
  // A strength of 0.55 becomes an exponent of 55. A front turned away from the light gets no
  // highlight, even where the half vector would still give one.
  const float glint = nl > 0 ? std::pow(std::max(0.0f, dot(n, h)), m.fShinStrength * 100) : 0;
  const BYTE am[3] = {m.ambient.r, m.ambient.g, m.ambient.b};
  const BYTE di[3] = {m.diffuse.r, m.diffuse.g, m.diffuse.b};
  const BYTE sp[3] = {m.specular.r, m.specular.g, m.specular.b};
  Lit out{};
  for (int k = 0; k < 3; ++k) {
    // With ambient 60, diffuse 120, specular 200, nl 0.5 and glint 0.1, the channel is 20 + 60 +
    // 20 = 100. The sum is left unclamped so that callers can see how far it passes a limit.
    out.rgb[k] = am[k] * (85.0f / 255) + di[k] * nl + sp[k] * glint;
    out.specular = std::max(out.specular, sp[k] * glint);
  }
  return out;
}

std::vector<std::string> DrawnParts() {
  std::vector<std::string> all = AllNames();
  // rfind with position 0 matches only at the start of the name, so this drops the seven leaves,
  // LeafNode included, and leaves 52 parts.
  all.erase(std::remove_if(all.begin(), all.end(),
                           [](const std::string& n) { return n.rfind("Leaf", 0) == 0; }),
            all.end());
  return all;
}

std::vector<std::string> DialGlyphs() {
  std::vector<std::string> names = logo_test::kNumbers;
  const auto text = logo_test::TextPieces();
  names.insert(names.end(), text.begin(), text.end());
  return names;
}

TEST_F(LogoFile, NoLitFaceTurnsWhiteButAHighlight) {
  // A face turned straight at the light (N.L = 1) gets ambient / 3 + diffuse: below white in
  // every channel, with room to spare, so faces keep their shading and only highlights clip.
  for (const std::string& name : DrawnParts()) {
    SCOPED_TRACE(name);
    const T3dsMaterial* m = FindMaterial(Find(name)->szMaterial);
    ASSERT_NE(m, nullptr);
    // The bytes widen to int before the multiplication, so the product cannot overflow. An ambient
    // of 90 adds 30, which leaves at most 215 for diffuse.
    EXPECT_LE(m->ambient.r * 85 / 255 + m->diffuse.r, 245);
    EXPECT_LE(m->ambient.g * 85 / 255 + m->diffuse.g, 245);
    EXPECT_LE(m->ambient.b * 85 / 255 + m->diffuse.b, 245);
  }
}

TEST_F(LogoFile, FlatFrontsKeepTheirColourThroughTheSwing) {
  // The swing turns every front towards the light and away from it, up to 22.5 degrees.
  std::vector<std::string> names = logo_test::kLetters;
  const auto dial = DialGlyphs();
  names.insert(names.end(), dial.begin(), dial.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const T3dsMaterial* m = FindMaterial(Find(name)->szMaterial);
    ASSERT_NE(m, nullptr);
    const Box b = BoundsOf(name);
    // The point lies on the front plane, not in the middle of the part's depth, because the front
    // is the face being lit.
    const D3DXVECTOR3 centre(b.Centre(0), b.max[1], b.Centre(2));
    // The fills, not the gold frames around them (their Q, R or X ends in "o").
    const bool letterFill = name.rfind("Letter_", 0) == 0 && name.back() != 'o';
    // Steps of 2.5 are exact in float, so the loop does reach 22.5 and covers 19 angles.
    for (float swing = -22.5f; swing <= 22.5f; swing += 2.5f) {
      SCOPED_TRACE(::testing::Message() << "swing " << swing);
      const Lit lit = LightFront(*m, centre, swing);
      // A letter's highlight stays on its bevels: a flat front keeps its red (no salmon).
      if (letterFill) {
        EXPECT_LT(lit.specular, 12.0f);
      }
      for (const float c : lit.rgb) EXPECT_LT(c, 250.0f) << "the front washes out";
    }
  }
}

TEST_F(LogoFile, NumbersAndTextStandOutFromDarkGreyAndLightBackgroundsThroughTheSwing) {
  // Distance in RGB between a front and black, the default grey and near-white: at least about
  // a seventh of the range, by brightness or by hue.
  const float backgrounds[3][3] = {{0, 0, 0}, {0x66, 0x66, 0x66}, {0xF0, 0xF0, 0xF0}};
  for (const std::string& name : DialGlyphs()) {
    SCOPED_TRACE(name);
    const T3dsMaterial* m = FindMaterial(Find(name)->szMaterial);
    ASSERT_NE(m, nullptr);
    const Box b = BoundsOf(name);
    const D3DXVECTOR3 centre(b.Centre(0), b.max[1], b.Centre(2));
    for (const float swing : {-22.5f, 0.0f, 22.5f}) {
      const Lit lit = LightFront(*m, centre, swing);
      for (const auto& bg : backgrounds) {
        // Distance counts hue as well as brightness: (140, 102, 102) is 38 away from the grey
        // (102, 102, 102) and passes on its red alone, while (120, 120, 120) is only 31 away and
        // fails.
        const float dr = lit.rgb[0] - bg[0], dg = lit.rgb[1] - bg[1], db = lit.rgb[2] - bg[2];
        EXPECT_GT(std::sqrt(dr * dr + dg * dg + db * db), 36.0f)
            << "swing " << swing << ", background " << bg[0];
      }
    }
  }
}

TEST_F(LogoFile, RingsAndHandsAreMetal) {
  for (const char* name : {"RingOuter", "RingInner", "Hour", "Minute"}) {
    SCOPED_TRACE(name);
    const T3dsMaterial* m = FindMaterial(Find(name)->szMaterial);
    ASSERT_NE(m, nullptr);
    // The smallest channel has to reach 200, which keeps the highlight near white rather than
    // tinted.
    EXPECT_GE(std::min({m->specular.r, m->specular.g, m->specular.b}), 200) << "white highlight";
    EXPECT_GE(m->fShinStrength, 0.4f);
    EXPECT_LE(m->fShinStrength, 0.7f);
    // Grey with a cool tint, light enough to show its shading: steel, not paint.
    const int lo = std::min({m->diffuse.r, m->diffuse.g, m->diffuse.b});
    const int hi = std::max({m->diffuse.r, m->diffuse.g, m->diffuse.b});
    EXPECT_GE(lo, 110);
    // A diffuse of (120, 130, 150) passes: its darkest channel is 120, the spread is 30, and blue
    // is not below red.
    EXPECT_LE(hi - lo, 48);
    EXPECT_GE(m->diffuse.b, m->diffuse.r);
  }
}

TEST_F(LogoFile, AFrameStaysWithinTheTriangleBudget) {
  // What the saver draws: rings and hands twice (both sides), the leaves not at all. Curves
  // flattened to what 3840x2160 shows need no more; the first model drew 38 776.
  const auto counts = [](const std::vector<std::string>& names, int& total) {
    // Adds to the running total instead of returning a count, so that the doubling below can be
    // applied part of the way through.
    for (const std::string& name : names) {
      if (const T3dsObject* o = Find(name)) total += o->nFaces;
    }
  };
  int frame = 0;
  counts(logo_test::kRings, frame);
  counts(logo_test::kHands, frame);
  // Must stay between the hands and the letters: only what has been counted so far is drawn twice.
  // With 4000 faces in rings and hands and 10000 in the rest, a frame is 18000.
  frame *= 2;
  counts(logo_test::kLetters, frame);
  counts(logo_test::TextPieces(), frame);
  counts(logo_test::kNumbers, frame);
  EXPECT_GT(frame, 15000) << "coarser than the screen shows";
  EXPECT_LE(frame, 32000);
}

}  // namespace
