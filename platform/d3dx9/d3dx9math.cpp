// Left-handed, row-vector matrix functions. Intermediate sums are taken in float, as the
// saver's callers expect float32 results.
#include "d3dx9math.h"

#include <cmath>
#include <initializer_list>

namespace {

D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The order of operands sets the sign: x cross y is +z, y cross x is -z. D3DXMatrixLookAtLH relies
// on this for its handedness.
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DXVECTOR3 Normalize(const D3DXVECTOR3& v) {
  float len = std::sqrt(Dot(v, v));
  // A zero vector comes back unchanged instead of being divided by 0.
  if (len == 0.0f) return v;
  return {v.x / len, v.y / len, v.z / len};
}

// Product of the optional world, view and projection matrices; a null one is the identity.
D3DXMATRIX WorldViewProjection(const D3DXMATRIX* pWorld, const D3DXMATRIX* pView,
                               const D3DXMATRIX* pProjection) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // Each factor is multiplied on the right, so a row vector meets world first, then view, then
  // projection. Passing &m as both input and output relies on D3DXMatrixMultiply building its
  // result in a local.
  for (const D3DXMATRIX* factor : {pWorld, pView, pProjection}) {
    if (factor) D3DXMatrixMultiply(&m, &m, factor);
  }
  return m;
}

}  // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) pOut->m[r][c] = (r == c) ? 1.0f : 0.0f;
  return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  D3DXMATRIX out;  // pOut may alias either input
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      // Row i of the first matrix times column j of the second.
      for (int k = 0; k < 4; ++k) sum += pM1->m[i][k] * pM2->m[k][j];
      out.m[i][j] = sum;
    }
  *pOut = out;
  return pOut;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM) {
  // Cofactor expansion in double, so that an exactly singular matrix gives det == 0.
  double a[16];
  // Flattened by rows: a[6] is row 1, column 2. Working from this copy also lets pOut alias pM,
  // which D3DXVec3Unproject uses.
  for (int i = 0; i < 16; ++i) a[i] = pM->m[i / 4][i % 4];
  double inv[16];
  // inv is filled with the adjugate, the cofactors already transposed, so the division by det
  // below is all that remains. The blocks go column by column: inv[0], inv[4], inv[8] and inv[12]
  // come first because the determinant needs exactly these.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

  // First row of the input times first column of the adjugate. For a scaling by 2, inv[0] is 2 * 2
  // * 1 = 4 and det is 2 * 4 = 8, so the inverse's first element is 4 / 8 = 0.5.
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Infinite or NaN input is refused like a singular matrix, and this comes before either output
  // is written.
  if (det == 0.0 || !std::isfinite(det)) return nullptr;
  if (pDeterminant) *pDeterminant = static_cast<float>(det);
  // Divided in double and narrowed only at the end.
  for (int i = 0; i < 16; ++i) pOut->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
  return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
  D3DXMatrixIdentity(pOut);
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
  D3DXMatrixIdentity(pOut);
  // The offset sits in the fourth row because points are row vectors: D3DXVec3TransformCoord adds
  // _41 to x, _42 to y and _43 to z.
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

// A quarter turn (c = 0, s = 1) takes +z to +x and +x to -z.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(pOut);
  pOut->_11 = c;
  pOut->_13 = -s;
  pOut->_31 = s;
  pOut->_33 = c;
  return pOut;
}

// A quarter turn takes +x to +y and +y to -x.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(pOut);
  pOut->_11 = c;
  pOut->_12 = s;
  pOut->_21 = -s;
  pOut->_22 = c;
  return pOut;
}

// Rodrigues' rotation formula, laid out for row vectors. With the axis (0, 0, 1), _11 is c, _12 is
// s, _21 is -s and _33 is t + c = 1, which is D3DXMatrixRotationZ; (0, 1, 0) likewise gives
// D3DXMatrixRotationY. The signs of the s terms must therefore change in all three functions or in
// none.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float angle) {
  D3DXVECTOR3 v = Normalize(*pV);
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  D3DXMatrixIdentity(pOut);
  pOut->_11 = t * v.x * v.x + c;
  pOut->_12 = t * v.x * v.y + s * v.z;
  pOut->_13 = t * v.x * v.z - s * v.y;
  pOut->_21 = t * v.x * v.y - s * v.z;
  pOut->_22 = t * v.y * v.y + c;
  pOut->_23 = t * v.y * v.z + s * v.x;
  pOut->_31 = t * v.x * v.z + s * v.y;
  pOut->_32 = t * v.y * v.z - s * v.x;
  pOut->_33 = t * v.z * v.z + c;
  return pOut;
}

// Builds the camera's axes and writes them as columns, so that a point's dot product with each
// axis becomes its view coordinate. pAt must differ from pEye, and pUp must not be parallel to the
// line of sight; otherwise an axis comes out zero and the matrix is singular.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  D3DXVECTOR3 z = Normalize(Sub(*pAt, *pEye));
  D3DXVECTOR3 x = Normalize(Cross(*pUp, z));
  // Needs no normalising: z and x are already unit length and perpendicular.
  D3DXVECTOR3 y = Cross(z, x);
  D3DXMatrixIdentity(pOut);
  pOut->_11 = x.x;
  pOut->_12 = y.x;
  pOut->_13 = z.x;
  pOut->_21 = x.y;
  pOut->_22 = y.y;
  pOut->_23 = z.y;
  pOut->_31 = x.z;
  pOut->_32 = y.z;
  pOut->_33 = z.z;
  // Moves the eye to the origin. With the eye at (0, 0, -5) looking at (0, 0, 0), z is (0, 0, 1)
  // and _43 is 5, so the target lies 5 units ahead.
  pOut->_41 = -Dot(x, *pEye);
  pOut->_42 = -Dot(y, *pEye);
  pOut->_43 = -Dot(z, *pEye);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn,
                                       float zf) {
  // fovy is the full vertical angle in radians: 90 degrees gives ys = 1, and an aspect of 2 then
  // gives xs = 0.5.
  float ys = 1.0f / std::tan(fovy / 2.0f);
  float xs = ys / aspect;
  // zn and zf must differ. With zn = 1 and zf = 5, q is 1.25 and _43 is -1.25: z = 1 gives 0 / 1 =
  // 0, and z = 5 gives (6.25 - 1.25) / 5 = 1.
  float q = zf / (zf - zn);
  D3DXMatrixIdentity(pOut);
  pOut->_11 = xs;
  pOut->_22 = ys;
  pOut->_33 = q;
  // Copies view z into w, which makes the later division by w shrink distant points. _44 has to
  // lose the identity's 1 for w to be z alone.
  pOut->_34 = 1.0f;
  pOut->_43 = -zn * q;
  pOut->_44 = 0.0f;
  return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV,
                                    const D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;  // pOut may alias pV
  float x = v.x * pM->_11 + v.y * pM->_21 + v.z * pM->_31 + pM->_41;
  float y = v.x * pM->_12 + v.y * pM->_22 + v.z * pM->_32 + pM->_42;
  float z = v.x * pM->_13 + v.y * pM->_23 + v.z * pM->_33 + pM->_43;
  // Stays 1 for affine matrices. Under a perspective projection it is the view depth, so the point
  // must not lie in the eye's plane, where w is 0.
  float w = v.x * pM->_14 + v.y * pM->_24 + v.z * pM->_34 + pM->_44;
  *pOut = D3DXVECTOR3(x / w, y / w, z / w);
  return pOut;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV,
                               const D3DVIEWPORT9* pViewport, const D3DXMATRIX* pProjection,
                               const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  D3DXMATRIX m = WorldViewProjection(pWorld, pView, pProjection);
  // A singular product returns null with *pOut untouched, so callers have to check the result.
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return nullptr;
  // Undoes the viewport: in 800 x 600 at the origin, pixel (400, 300) becomes (0, 0) and pixel (0,
  // 0) becomes (-1, 1), since screen y runs down and clip y runs up. Width, Height and MaxZ - MinZ
  // must not be 0.
  D3DXVECTOR3 ndc(
      2.0f * (pV->x - static_cast<float>(pViewport->X)) / static_cast<float>(pViewport->Width) -
          1.0f,
      1.0f -
          2.0f * (pV->y - static_cast<float>(pViewport->Y)) / static_cast<float>(pViewport->Height),
      (pV->z - pViewport->MinZ) / (pViewport->MaxZ - pViewport->MinZ));
  return D3DXVec3TransformCoord(pOut, &ndc, &m);
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV,
                             const D3DVIEWPORT9* pViewport, const D3DXMATRIX* pProjection,
                             const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  // The same matrix order as in D3DXVec3Unproject; the two must agree for a round trip to return
  // the starting point.
  D3DXMATRIX m = WorldViewProjection(pWorld, pView, pProjection);
  D3DXVECTOR3 ndc;
  D3DXVec3TransformCoord(&ndc, pV, &m);
  // Converted to float first, because the viewport's fields are unsigned integers. In 800 x 600 at
  // the origin, ndc (1, 0.5) lands on pixel (800, 150).
  float w = static_cast<float>(pViewport->Width), h = static_cast<float>(pViewport->Height);
  *pOut = D3DXVECTOR3(static_cast<float>(pViewport->X) + (1.0f + ndc.x) * w / 2.0f,
                      static_cast<float>(pViewport->Y) + (1.0f - ndc.y) * h / 2.0f,
                      pViewport->MinZ + ndc.z * (pViewport->MaxZ - pViewport->MinZ));
  return pOut;
}
