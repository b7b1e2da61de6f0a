// Building C3dModel from loaded 3DS records: materials, and one vertex buffer per object.
#include <cstring>

#include "3dObjs.h"
#include "3dsModel.h"
#include "platform/framework/trace.h"

namespace {

// name must not be null, because strnlen reads it at once; longer names are cut to N - 1
// characters.
template <size_t N>
void CopyName(char (&dest)[N], const char* name) {
  size_t n = strnlen(name, N - 1);
  std::memcpy(dest, name, n);
  dest[n] = '\0';
}

// Every face index names a stored vertex.
bool FacesIndexVertices(const T3dsObject& object) {
  // Refusing a count of zero or less also keeps a negative one from becoming a huge unsigned limit
  // in the cast below.
  if (!object.pFaces || !object.pVertices || object.nVertices <= 0) return false;
  auto n = static_cast<DWORD>(object.nVertices);
  for (int f = 0; f < object.nFaces; ++f) {
    const T3dsFace& face = object.pFaces[f];
    // Indices are unsigned, so only the upper end needs a test: with 8 vertices, 7 passes and 8
    // fails.
    if (face.a >= n || face.b >= n || face.c >= n) return false;
  }
  return true;
}

// The index must already have passed FacesIndexVertices; index 2 reads floats 6, 7 and 8.
D3DVECTOR Position(const T3dsObject& object, DWORD index) {
  const float* p = object.pVertices + 3 * static_cast<size_t>(index);
  return {p[0], p[1], p[2]};
}

}  // namespace

D3DCOLORVALUE ColorFromRgb(const T3dsColor& color) {
  constexpr float k = 1.0f / 255.0f;
  return {static_cast<float>(color.r) * k, static_cast<float>(color.g) * k,
          static_cast<float>(color.b) * k, 1.0f};
}

BOOL C3dModel::AddMaterial(const T3dsMaterial& source) {
  if (m_nMaterials >= MAX_3D_MATERIALS) return FALSE;
  T3dMaterial& entry = m_materials[m_nMaterials];
  // The extra zero byte ends the name even if all 255 bytes of szName are in use.
  char name[sizeof source.szName + 1] = {};
  std::memcpy(name, source.szName, sizeof source.szName);
  CopyName(entry.szName, name);
  entry.material.Diffuse = ColorFromRgb(source.diffuse);
  entry.material.Ambient = ColorFromRgb(source.ambient);
  entry.material.Specular = ColorFromRgb(source.specular);
  entry.material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
  // A strength of 0.5 becomes a power of 50.
  entry.material.Power = source.fShinStrength * 100.0f;
  ++m_nMaterials;
  return TRUE;
}

// The vertex buffer is created and filled before a mesh slot is touched, so a failure on the way
// leaves m_meshes and its count as they were.
BOOL C3dModel::AddMesh(const T3dsObject& object) {
  if (object.nFaces <= 0 || m_nMeshes >= MAX_3D_MESHES || !m_pDevice) return FALSE;
  if (!FacesIndexVertices(object)) {
    Trace("3dObjs", "Object \"%.255s\" has faces past its vertices: no mesh", object.szName);
    return FALSE;
  }

  // Corners are not shared between triangles, so one position can carry a different normal in each
  // face. A cube of 12 faces takes 36 vertices, or 864 bytes.
  const int vertices = 3 * object.nFaces;
  CRef<IDirect3DVertexBuffer9> buffer;
  if (!buffer.Received(
          m_pDevice->CreateVertexBuffer(static_cast<UINT>(vertices) * sizeof(T3dVertex), 0,
                                        T3DVERTEX_FVF, D3DPOOL_DEFAULT, buffer.Receive(), nullptr)))
    return FALSE;
  void* data = nullptr;
  if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) return FALSE;

  auto* out = static_cast<T3dVertex*>(data);
  const CVertexFaces vertexFaces(object);
  for (int f = 0; f < object.nFaces; ++f) {
    const T3dsFace& face = object.pFaces[f];
    const D3DVECTOR p[3] = {Position(object, face.a), Position(object, face.b),
                            Position(object, face.c)};
    D3DVECTOR normals[3];
    // Without a smoothed result, all three corners take the flat normal computed from the
    // positions.
    if (!SmoothCornerNormals(object, vertexFaces, f, normals))
      normals[0] = normals[1] = normals[2] = FaceNormal(&p[0].x, &p[1].x, &p[2].x);
    // Face 2 fills entries 6, 7 and 8, in the order a, b, c, which keeps the face's winding.
    for (int k = 0; k < 3; ++k) out[3 * f + k] = T3dVertex{p[k], normals[k]};
  }
  buffer->Unlock();

  T3dMesh& mesh = m_meshes[m_nMeshes];
  mesh = T3dMesh();
  CopyName(mesh.szName, object.szName);
  // Only materials already added can match, so they must come before the meshes. The first equal
  // name wins, and without one nMaterial stays -1.
  for (int i = 0; i < m_nMaterials; ++i) {
    if (std::strncmp(m_materials[i].szName, object.szMaterial, sizeof object.szMaterial) == 0) {
      mesh.nMaterial = i;
      break;
    }
  }
  mesh.nTriangles = object.nFaces;
  mesh.nVertices = vertices;
  // Detach passes the buffer's reference to the mesh; Clear releases it.
  mesh.pVertexBuffer = buffer.Detach();
  ++m_nMeshes;
  return TRUE;
}

BOOL C3dModel::Build(IDirect3DDevice9* device, const T3dsScene& scene) {
  // Stored before any mesh is added, because AddMesh creates its buffers through m_pDevice and
  // fails without it.
  m_pDevice = device;
  if (m_nMaterials > 0 || m_nMeshes > 0 || m_nGroups > 0) Clear();

  for (int i = 0; i < scene.nMaterials && i < MAX_3DS_MATERIALS; ++i)
    if (scene.pMaterials[i]) AddMaterial(*scene.pMaterials[i]);

  int faces = 0, vertices = 0;
  for (int i = 0; i < scene.nObjects && i < MAX_3DS_OBJECTS; ++i) {
    // An object that yields no mesh is skipped and the build goes on. After a success the new mesh
    // is the last one in use, which is where the totals are read.
    if (!scene.pObjects[i] || !AddMesh(*scene.pObjects[i])) continue;
    faces += m_meshes[m_nMeshes - 1].nTriangles;
    vertices += m_meshes[m_nMeshes - 1].nVertices;
  }

  Trace("3dObjs", "%s..\n", kModelStatisticsTrace);
  Trace("3dObjs", "\t%d materials\n", m_nMaterials);
  // Counts the meshes made, not the scene's objects: 5 objects of which one has no faces are
  // traced as 4.
  Trace("3dObjs", "\t%d objects\n", m_nMeshes);
  Trace("3dObjs", "\t%d faces\n", faces);
  Trace("3dObjs", "\t%d vertices\n", vertices);
  return TRUE;
}
