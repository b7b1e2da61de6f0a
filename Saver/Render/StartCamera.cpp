#include "StartCamera.h"

#include <cmath>

#include "Backdrop.h"
#include "Scene.h"

namespace {

// The same cofactor expansion along the first row for M and for each M_i.
float Determinant3(const float (&m)[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) + m[1] * (m[5] * m[6] - m[3] * m[8]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

}  // namespace

BOOL SolveLinear3(const float (&m)[9], const D3DXVECTOR3& r, D3DXVECTOR3* x) {
  const float det = Determinant3(m);
  if (det == 0.0f || !x) return FALSE;
  const float k = 1.0f / det;
  const float rhs[3] = {r.x, r.y, r.z};
  float result[3];
  for (int col = 0; col < 3; ++col) {
    float mi[9];
    for (int i = 0; i < 9; ++i) mi[i] = (i % 3 == col) ? rhs[i / 3] : m[i];
    result[col] = Determinant3(mi) * k;
  }
  *x = D3DXVECTOR3(result[0], result[1], result[2]);
  return TRUE;
}

BOOL PlaneFromPoints(const D3DXVECTOR3& k1, const D3DXVECTOR3& k2, const D3DXVECTOR3& k3,
                     Plane* plane) {
  const float m[9] = {k3.x, k3.y, k3.z, k2.x, k2.y, k2.z, k1.x, k1.y, k1.z};
  D3DXVECTOR3 n;
  if (!plane || !SolveLinear3(m, D3DXVECTOR3(1, 1, 1), &n)) return FALSE;
  *plane = {n.x, n.y, n.z, -1.0f};
  return TRUE;
}

BOOL LineFromPoints(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, Line* line) {
  const float dx = p1.x - p2.x, dy = p1.y - p2.y, dz = p1.z - p2.z;
  if (!line || !(std::sqrt(dx * dx + dy * dy + dz * dz) > 0.0f)) return FALSE;
  line->first = {p1.y - p2.y, p2.x - p1.x, 0.0f, p1.x * p2.y - p1.y * p2.x};
  line->second = {p1.z - p2.z, 0.0f, p2.x - p1.x, p1.x * p2.z - p2.x * p1.z};
  return TRUE;
}

BOOL IntersectLinePlane(const Plane& plane, const Line& line, D3DXVECTOR3* point) {
  const float m[9] = {plane.a,       plane.b,       plane.c,       //
                      line.first.a,  line.first.b,  line.first.c,  //
                      line.second.a, line.second.b, line.second.c};
  return SolveLinear3(m, D3DXVECTOR3(plane.d, line.first.d, line.second.d), point);
}

BOOL FitStartCamera(CScene& scene) {
  IDirect3DDevice9* device = scene.m_pDevice;
  if (!device) return TRUE;

  D3DXMATRIX world, projection;
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&projection);
  D3DVIEWPORT9 viewport{0, 0, 1, 1, 0.0f, 1.0f};
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  device->GetViewport(&viewport);

  // A probe camera at the origin, looking the way the resting camera does.
  const D3DXVECTOR3 eye(0, 0, 0), at(0, -1, 0), up(0, 0, 1);
  D3DXMATRIX probe;
  D3DXMatrixLookAtLH(&probe, &eye, &at, &up);
  const D3DXVECTOR3 topLeft(static_cast<float>(viewport.X), static_cast<float>(viewport.Y), 0.5f);
  D3DXVECTOR3 corner(0, 0, 0);  // stays at the eye, and the ray fails, if nothing inverts
  D3DXVec3Unproject(&corner, &topLeft, &viewport, &projection, &probe, &world);

  // The plane of the quad's left edge and the ray through the viewport's top-left corner. The
  // solve puts each plane's d on the right-hand side as it stands, which mirrors the edge plane
  // through the origin: the meeting point lies at x = 400, on the far side of the probe eye,
  // and its y is the distance at which the quad's edges reach the viewport's.
  const D3DXVECTOR3 q = BackdropCornerOf(scene);
  Plane edge{};
  Line ray{};
  // Should the projection be degenerate, the start camera stays at the probe's place.
  D3DXVECTOR3 meet(0, -q.y, 0);
  if (PlaneFromPoints(D3DXVECTOR3(q.x, 0, 0), D3DXVECTOR3(q.x, q.y, 0), q, &edge) &&
      LineFromPoints(corner, eye, &ray)) {
    IntersectLinePlane(edge, ray, &meet);
  }

  const float dy = meet.y + q.y;
  scene.m_vStartEye = D3DXVECTOR3(0, dy, 0);
  scene.m_vStartAt = D3DXVECTOR3(0, dy - 1.0f, 0);
  scene.m_vStartUp = up;
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &scene.m_vStartEye, &scene.m_vStartAt, &scene.m_vStartUp);
  device->SetTransform(D3DTS_VIEW, &view);
  return TRUE;
}
