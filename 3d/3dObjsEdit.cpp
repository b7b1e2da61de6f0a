// One-time geometry edits of a mesh's vertex buffer, made at set-up.
#include <climits>

#include "3dObjs.h"

namespace {

// Locks the whole buffer, as offset and size 0 ask. After a non-null result the caller must unlock
// it.
T3dVertex* LockVertices(IDirect3DVertexBuffer9* buffer) {
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0))) return nullptr;
  return static_cast<T3dVertex*>(data);
}

}  // namespace

// The bounds are in the mesh's own space, before placement and motion. The output references are
// written only on success.
BOOL GetMeshBounds(const T3dMesh* mesh, float& minX, float& maxX, float& minY, float& maxY,
                   float& minZ, float& maxZ) {
  if (!mesh || mesh->nVertices <= 0) return FALSE;
  const T3dVertex* v = LockVertices(mesh->pVertexBuffer);
  if (!v) return FALSE;
  // Starting from vertex 0 needs no artificial extremes, and a single vertex gives equal minimum
  // and maximum.
  float lo[3] = {v[0].pos.x, v[0].pos.y, v[0].pos.z};
  float hi[3] = {lo[0], lo[1], lo[2]};
  for (int i = 1; i < mesh->nVertices; ++i) {
    const float p[3] = {v[i].pos.x, v[i].pos.y, v[i].pos.z};
    // Strict comparisons: a coordinate that is not a number replaces nothing.
    for (int a = 0; a < 3; ++a) {
      if (lo[a] > p[a]) lo[a] = p[a];
      if (hi[a] < p[a]) hi[a] = p[a];
    }
  }
  mesh->pVertexBuffer->Unlock();
  minX = lo[0], maxX = hi[0];
  minY = lo[1], maxY = hi[1];
  minZ = lo[2], maxZ = hi[2];
  return TRUE;
}

// Leaving the normals alone is exact for a translation, which is what RecentreMesh passes.
BOOL TransformMeshVertices(T3dMesh* mesh, const D3DXMATRIX& matrix) {
  if (!mesh || mesh->nVertices <= 0) return FALSE;
  T3dVertex* v = LockVertices(mesh->pVertexBuffer);
  if (!v) return FALSE;
  for (int i = 0; i < mesh->nVertices; ++i) {
    D3DXVECTOR3 p(v[i].pos.x, v[i].pos.y, v[i].pos.z), out;
    D3DXVec3TransformCoord(&out, &p, &matrix);
    v[i].pos = out;
  }
  mesh->pVertexBuffer->Unlock();
  return TRUE;
}

// The vertices move by -point and the placement adds point back. With point (10, 0, 0), a vertex
// at x = 12 is stored as 2 and placed at 12 again. Since motion acts before placement, a later
// rotation in matMotion turns the mesh about point.
BOOL RecentreMesh(T3dMesh* mesh, const D3DXVECTOR3& point) {
  if (!mesh || mesh->bPlacement) return FALSE;
  D3DXMATRIX translation, inverse;
  D3DXMatrixTranslation(&translation, point.x, point.y, point.z);
  if (!D3DXMatrixInverse(&inverse, nullptr, &translation)) return FALSE;
  // The placement is set only once the vertices have moved; otherwise a failed lock would leave
  // the mesh displaced.
  if (!TransformMeshVertices(mesh, inverse)) return FALSE;
  mesh->matPlacement = translation;
  mesh->bPlacement = TRUE;
  return TRUE;
}

BOOL MakeDoubleSided(IDirect3DDevice9* device, T3dMesh* mesh) {
  // The doubled buffer's byte size must still fit the API's 32-bit lengths.
  if (!device || !mesh || mesh->nVertices <= 0 ||
      mesh->nVertices > static_cast<int>(UINT_MAX / (2 * sizeof(T3dVertex))) ||
      mesh->nVertices > INT_MAX / 2)
    return FALSE;
  const int n = mesh->nVertices;
  // The old buffer stays locked until its vertices have been copied, so every exit from here on
  // must unlock it.
  const T3dVertex* old = LockVertices(mesh->pVertexBuffer);
  if (!old) return FALSE;

  CRef<IDirect3DVertexBuffer9> doubled;
  T3dVertex* out = doubled.Received(device->CreateVertexBuffer(
                       static_cast<UINT>(2 * n) * sizeof(T3dVertex), 0, T3DVERTEX_FVF,
                       D3DPOOL_DEFAULT, doubled.Receive(), nullptr))
                       ? LockVertices(doubled)
                       : nullptr;
  if (!out) {
    doubled.Reset();  // before the old buffer is unlocked
    mesh->pVertexBuffer->Unlock();
    return FALSE;
  }

  auto back = [](const T3dVertex& v) {
    return T3dVertex{v.pos, {-v.normal.x, -v.normal.y, -v.normal.z}};
  };
  // The first n vertices repeat the front faces and the next n hold the backs. With n = 6,
  // triangle 1 (vertices 3, 4, 5) gets its back at 9, 10, 11, taken from 3, 5, 4. Swapping two
  // corners reverses the winding, so culling keeps the back when it is seen from behind.
  for (int t = 0; t < n / 3; ++t) {
    const T3dVertex* tri = old + 3 * t;
    out[3 * t + 0] = tri[0];
    out[3 * t + 1] = tri[1];
    out[3 * t + 2] = tri[2];
    out[n + 3 * t + 0] = back(tri[0]);
    out[n + 3 * t + 1] = back(tri[2]);
    out[n + 3 * t + 2] = back(tri[1]);
  }
  // Nothing after this point returns FALSE, so the mesh is changed only when the new buffer is
  // complete.
  doubled->Unlock();
  mesh->pVertexBuffer->Unlock();
  mesh->pVertexBuffer->Release();
  mesh->pVertexBuffer = doubled.Detach();
  // Both counts double, which keeps three vertices per triangle. A second call would double the
  // mesh again.
  mesh->nTriangles *= 2;
  mesh->nVertices *= 2;
  return TRUE;
}
