// The math functions against published values (left-handed, row vectors, clip z in [0, 1]).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx9/d3dx9math.h"

namespace {

// Runs the matrix and vector functions on small inputs and compares the float results with
// reference values in double precision. The helpers below supply the tolerance, the
// element-by-element comparison and one perspective matrix that several tests share. Vectors are
// rows multiplied from the left, so translation sits in the last matrix row and the left factor of
// a product acts first. Some functions are also called with an output that is one of their inputs,
// which they must allow.
constexpr float kPi = 3.14159265358979f;

// Float32 code against double-precision reference values.
void ExpectNear(float actual, double expected, const char* what) {
  // Absolute up to a magnitude of 1 and relative above it: 1e-5 for an expected 0.5, but 0.005 for
  // an expected 500.
  double tol = 1e-5 * std::max(1.0, std::fabs(expected));
  EXPECT_NEAR(actual, expected, tol) << what;
}

void ExpectMatrix(const D3DXMATRIX& m, const double (&expected)[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Names the failing element, since the description passed below is empty.
      SCOPED_TRACE(testing::Message() << "element [" << r << "][" << c << "]");
      ExpectNear(m.m[r][c], expected[r][c], "");
    }
}

void ExpectVector(const D3DXVECTOR3& v, double x, double y, double z) {
  ExpectNear(v.x, x, "x");
  ExpectNear(v.y, y, "y");
  ExpectNear(v.z, z, "z");
}

D3DXMATRIX Projection() {
  D3DXMATRIX p;
  // The y scale is cot(45° / 2) = 2.41421356, and the x scale is that divided by 4/3, or
  // 1.81066017. Depth scales by 4000 / 3990 = 1.00250627 and shifts by -10 times that.
  D3DXMatrixPerspectiveFovLH(&p, kPi / 4, 4.0f / 3.0f, 10.0f, 4000.0f);
  return p;
}

}  // namespace

// The resting camera: eye on +Y looking at the origin with +Z up, so +X is right on screen.
TEST(D3DXMath, LookAtFromAboveGivesScreenAxes) {
  D3DXVECTOR3 eye(0, 500, 0), at(0, 0, 0), up(0, 0, 1);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The camera axes are the columns: right (1, 0, 0), up (0, 0, 1) and forward (0, -1, 0). The 500
  // in the last row is the distance from the eye to the origin along the forward axis.
  ExpectMatrix(view, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 500, 1}});
}

// Clip z is [0, 1]: view depth 10 (near) maps to 0 and 4000 (far) to 1.
TEST(D3DXMath, PerspectiveMapsNearAndFarToZeroAndOne) {
  D3DXMATRIX p = Projection();
  ExpectMatrix(p, {{1.81066017, 0, 0, 0},
                   {0, 2.41421356, 0, 0},
                   {0, 0, 1.00250627, 1},
                   {0, 0, -10.02506266, 0}});
  struct Case {
    float viewZ;
    double ndcZ;
  } cases[] = {{10, 0.0}, {100, 0.90225564}, {1000, 0.99248120}, {4000, 1.0}};
  // Depth after the division is 1.00250627 - 10.02506266 / z, so a view depth of 100 already gives
  // 0.902: most of the range is spent close to the near plane.
  for (const Case& c : cases) {
    D3DXVECTOR3 v(0, 0, c.viewZ), out;
    D3DXVec3TransformCoord(&out, &v, &p);
    ExpectNear(out.z, c.ndcZ, "ndc z");
  }
}

TEST(D3DXMath, UnprojectAndProjectMatchPublishedValues) {
  D3DXVECTOR3 eye(0, 0, 0), at(0, -1, 0), up(0, 0, 1);
  D3DXMATRIX view, world, proj = Projection();
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixIdentity(&world);
  D3DVIEWPORT9 vp{0, 0, 640, 480, 0.0f, 1.0f};

  struct Case {
    D3DXVECTOR3 screen;
    double x, y, z;
  } cases[] = {
      {{0, 0, 0.5f}, -11.018150, -19.950125, 8.263612},
      {{0, 0, 0.0f}, -5.522847, -10.000000, 4.142136},
      {{0, 0, 1.0f}, -2209.139, -4000.000, 1656.854},
      {{320, 240, 0.5f}, 0, -19.950125, 0},
  };
  // Screen (0, 0) is the top left corner, -1 and +1 after the viewport is undone. A depth of 0.5
  // gives a view distance of 10.02506266 / (1.00250627 - 0.5) = 19.950125, and dividing by the x
  // scale gives x = -11.018. The camera looks down -Y, so the distance appears as a negative y.
  for (const Case& c : cases) {
    D3DXVECTOR3 out;
    ASSERT_NE(D3DXVec3Unproject(&out, &c.screen, &vp, &proj, &view, &world), nullptr);
    // Looser than ExpectNear, because at depth 1 the distance rests on the tiny difference
    // 1.00250627 - 1, where float32 loses digits.
    EXPECT_NEAR(out.x, c.x, 1e-4 * std::max(1.0, std::fabs(c.x)));
    EXPECT_NEAR(out.y, c.y, 1e-4 * std::max(1.0, std::fabs(c.y)));
    EXPECT_NEAR(out.z, c.z, 1e-4 * std::max(1.0, std::fabs(c.z)));
  }

  // A null world matrix counts as the identity.
  D3DXVECTOR3 centre(320, 240, 0.5f), out;
  D3DXVec3Unproject(&out, &centre, &vp, &proj, &view, nullptr);
  ExpectVector(out, 0, -19.950125, 0);

  D3DXVECTOR3 restingEye(0, 500, 0), origin(0, 0, 0);
  D3DXMATRIX restingView;
  D3DXMatrixLookAtLH(&restingView, &restingEye, &origin, &up);
  D3DXVECTOR3 point(100, 0, 50), projected;
  // In view space the point is (100, 50, 500). Its x becomes 100 * 1.81066 / 500 = 0.36213, and
  // 320 + 320 * 0.36213 = 435.88; y is subtracted from 240 because screen y grows downwards.
  D3DXVec3Project(&projected, &point, &vp, &proj, &restingView, &world);
  ExpectVector(projected, 435.882251, 182.058875, 0.98245614);
}

// Angles run clockwise when looking along the axis towards the origin.
TEST(D3DXMath, RotationsFollowTheLeftHandedRule) {
  D3DXMATRIX m;
  D3DXVECTOR3 x(1, 0, 0), out;
  D3DXMatrixRotationY(&m, kPi / 2);
  D3DXVec3TransformCoord(&out, &x, &m);
  ExpectVector(out, 0, 0, -1);
  D3DXMatrixRotationZ(&m, kPi / 2);
  D3DXVec3TransformCoord(&out, &x, &m);
  ExpectVector(out, 0, 1, 0);

  D3DXMATRIX rz, axis;
  D3DXVECTOR3 longZ(0, 0, 2);  // the axis is normalised first
  D3DXMatrixRotationZ(&rz, kPi / 6);
  D3DXMatrixRotationAxis(&axis, &longZ, kPi / 6);
  const double c = 0.866025, s = 0.5;
  ExpectMatrix(rz, {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  ExpectMatrix(axis, {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});

  D3DXVECTOR3 diagonal(1, 1, 0);
  D3DXMatrixRotationAxis(&axis, &diagonal, kPi / 2);
  const double h = 0.707107;
  // The axis is normalised to (h, h, 0). With a cosine of 0 and a sine of 1, the upper left block
  // holds the products h * h = 0.5 and the sine terms are plus or minus h.
  ExpectMatrix(axis, {{0.5, 0.5, -h, 0}, {0.5, 0.5, h, 0}, {h, -h, 0, 0}, {0, 0, 0, 1}});
}

// Multiply(a, b) is "a, then b".
TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX scale, move, both;
  D3DXMatrixScaling(&scale, 2, 3, 4);
  D3DXMatrixTranslation(&move, 10, 20, 30);
  D3DXMatrixMultiply(&both, &scale, &move);
  D3DXVECTOR3 one(1, 1, 1), out;
  D3DXVec3TransformCoord(&out, &one, &both);
  // Scaled first, then moved: 1 * 2 + 10 = 12. The other order would give (1 + 10) * 2 = 22.
  ExpectVector(out, 12, 23, 34);

  // The output may be one of the inputs.
  D3DXMatrixMultiply(&scale, &scale, &move);
  D3DXVec3TransformCoord(&out, &one, &scale);
  ExpectVector(out, 12, 23, 34);
}

TEST(D3DXMath, TransformCoordDividesByW) {
  D3DXMATRIX p = Projection();
  D3DXVECTOR3 v(1, 2, 3), out;
  D3DXVec3TransformCoord(&out, &v, &p);
  // W is the view depth, here 3, so x is 1.81066 / 3 = 0.60355. The point lies in front of the
  // near plane at 10, so z comes out negative; nothing is clipped.
  ExpectVector(out, 0.60355339, 1.60947571, -2.33918129);
}

TEST(D3DXMath, InverseUndoesAndReportsDeterminant) {
  D3DXMATRIX turn, scale, move, m, inv, product;
  D3DXVECTOR3 axis(1, 2, 3);
  D3DXMatrixRotationAxis(&turn, &axis, 0.7f);
  D3DXMatrixScaling(&scale, 2, 3, 4);
  D3DXMatrixTranslation(&move, -5, 6, 7);
  D3DXMatrixMultiply(&m, &turn, &scale);
  D3DXMatrixMultiply(&m, &m, &move);
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
  // The determinant is 2 * 3 * 4 = 24; the translation does not change it either.
  ExpectNear(det, 24.0, "a rotation keeps volume, so det is that of the scaling");
  D3DXMatrixMultiply(&product, &m, &inv);
  ExpectMatrix(product, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  // Without a determinant pointer, and in place.
  ASSERT_NE(D3DXMatrixInverse(&m, nullptr, &m), nullptr);
  // Compared with the inverse computed into a separate matrix above, so overwriting the input
  // while reading it would show.
  ExpectMatrix(m, {{inv._11, inv._12, inv._13, inv._14},
                   {inv._21, inv._22, inv._23, inv._24},
                   {inv._31, inv._32, inv._33, inv._34},
                   {inv._41, inv._42, inv._43, inv._44}});
}

TEST(D3DXMath, SingularInverseReturnsNullAndTouchesNothing) {
  D3DXMATRIX m;
  // The second row is twice the first, so the determinant is 0.
  const float rows[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
  D3DXMATRIX out;
  // Marker values: 42 in every element and -7 in the determinant must survive, so a failed inverse
  // may write to neither output.
  for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = 42.0f;
  float det = -7.0f;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
  EXPECT_EQ(det, -7.0f);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i / 4][i % 4], 42.0f);
}
