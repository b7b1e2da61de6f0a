// The start camera of the opening effect: where the backdrop quad exactly fills the viewport, so
// that the first frame looks like the captured desktop; and the small plane and line toolkit it
// is computed with. Depends on the render scene (CScene), the device API, the D3DX math and the
// backdrop's corner.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

class CScene;

// The points (x, y, z) with a*x + b*y + c*z + d = 0.
struct Plane {
  float a, b, c, d;
};

// The line where two planes meet.
struct Line {
  Plane first, second;
};

// Fits the start camera to the device's current world, projection and viewport, stores it in
// the scene's m_vStartEye / m_vStartAt / m_vStartUp and sets it as the view transform. Returns 1.
BOOL FitStartCamera(CScene& scene);

// Solves M x = r by Cramer's rule; M is row-major (m[0] m[1] m[2] is the first row). Fails when
// det M is exactly 0, leaving *x untouched.
BOOL SolveLinear3(const float (&m)[9], const D3DXVECTOR3& r, D3DXVECTOR3* x);
// The plane through three points, as (n, -1) with n.P = 1 for each of them. Fails when the points
// lie on a line or on a plane through the origin.
BOOL PlaneFromPoints(const D3DXVECTOR3& k1, const D3DXVECTOR3& k2, const D3DXVECTOR3& k3,
                     Plane* plane);
// The line through two points, as a plane parallel to Z and one parallel to Y. Fails when the
// points coincide.
BOOL LineFromPoints(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, Line* line);
// Solves a*x + b*y + c*z = d over the plane and the line's two planes. Fails when they share no
// single point.
BOOL IntersectLinePlane(const Plane& plane, const Line& line, D3DXVECTOR3* point);
