// The drawable model: materials, meshes with one vertex buffer each, groups, and the tree drawn
// every frame; built from loaded 3DS records. Depends on the device API (d3d9.h), the D3DX math,
// the 3DS records, and the framework's trace.
#pragma once

#include <vector>

#include "3dsRecords.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

constexpr int MAX_3D_MATERIALS = 64;
constexpr int MAX_3D_MESHES = 256;
constexpr int MAX_3D_GROUPS = 64;

constexpr int CHILD_MESH = 0;
constexpr int CHILD_GROUP = 2;

// The first of the lines a build traces (qrxlogo.3dObjs), once the model is loaded: tests wait for
// it.
inline constexpr char kModelStatisticsTrace[] = "Model statistics";

// The vertex layout of every mesh: position, then unit normal.
struct T3dVertex {
  D3DVECTOR pos;
  D3DVECTOR normal;
};
constexpr DWORD T3DVERTEX_FVF = D3DFVF_XYZ | D3DFVF_NORMAL;
static_assert(sizeof(T3dVertex) == 24);

struct T3dMaterial {
  char szName[256] = {};
  D3DMATERIAL9 material{};
};

// The fields with which groups and meshes begin. A node's world transform is
// matMotion x matPlacement x (its parent's), each factor only while its flag is set.
struct T3dNode {
  T3dNode();
  char szName[256] = {};
  BOOL bPlacement = FALSE;
  BOOL bMotion = FALSE;
  alignas(16) D3DXMATRIX matPlacement;
  alignas(16) D3DXMATRIX matMotion;
};

struct T3dChild {
  int nKind;       // CHILD_MESH or CHILD_GROUP; any other kind is passed over
  T3dNode* pNode;  // not owned
};

struct T3dMesh : T3dNode {
  int nMaterial = -1;
  int nTriangles = 0;
  int nVertices = 0;                                // always 3 x nTriangles
  IDirect3DVertexBuffer9* pVertexBuffer = nullptr;  // owned: one reference
};

struct T3dGroup : T3dNode {
  // Appends {kind, node}; the caller passes no null node and makes no cycle.
  void AddChild(int kind, T3dNode* node);
  // Triangles of the meshes under this group, a mesh counted once per time it is listed.
  int CountTriangles() const;

  int nChildren = 0;
  std::vector<T3dChild> children;
};

class C3dModel {
 public:
  C3dModel() = default;
  // Frees the child lists only; the owner has called Clear while the device existed.
  ~C3dModel() = default;
  C3dModel(const C3dModel&) = delete;
  C3dModel& operator=(const C3dModel&) = delete;

  // ---- Lifetime and building --------------------------------------------------------------------
  // Releases every mesh's vertex buffer and empties the model; materials' entries and the device
  // stay.
  void Clear();
  // Makes the model hold the scene's materials and one mesh per object with faces. Always TRUE.
  BOOL Build(IDirect3DDevice9* device, const T3dsScene& scene);
  // FALSE when the model holds 64 materials.
  BOOL AddMaterial(const T3dsMaterial& material);
  // FALSE for an object without faces, with a face index past its vertices, when the model holds
  // 256 meshes, or when its vertex buffer cannot be created or filled.
  BOOL AddMesh(const T3dsObject& object);

  // ---- Lookup and structure ---------------------------------------------------------------------
  // The first mesh in use with exactly this name, or null.
  T3dMesh* FindMesh(const char* name);
  // A new empty group, or null when the model holds 64.
  T3dGroup* AddGroup(const char* name);

  // ---- Drawing: the tree under m_pRoot, depth first, in child-list order ------------------------
  void Draw();
  void DrawGroup(const T3dGroup* group);
  void DrawMesh(const T3dMesh* mesh);

  IDirect3DDevice9* m_pDevice = nullptr;  // borrowed
  int m_nMaterials = 0;
  T3dMaterial m_materials[MAX_3D_MATERIALS];
  int m_nMeshes = 0;
  T3dMesh m_meshes[MAX_3D_MESHES];
  int m_nGroups = 0;
  T3dGroup m_groups[MAX_3D_GROUPS];
  T3dGroup* m_pRoot = nullptr;

 private:
  void DrawGroupAt(const T3dGroup* group, int depth);
  void DrawMeshAt(const T3dMesh* mesh);
};

// r, g, b bytes times the float nearest 1/255; alpha 1.
D3DCOLORVALUE ColorFromRgb(const T3dsColor& color);

// ---- One-time geometry edits of a mesh (set-up only; they lock its vertex buffer) ---------------
// Each returns FALSE and leaves the mesh as it was when it has no vertices or its buffer cannot
// be locked (or, for MakeDoubleSided, a new one cannot be made).
BOOL GetMeshBounds(const T3dMesh* mesh, float& minX, float& maxX, float& minY, float& maxY,
                   float& minZ, float& maxZ);
// Every position becomes D3DXVec3TransformCoord of itself; normals stay.
BOOL TransformMeshVertices(T3dMesh* mesh, const D3DXMATRIX& matrix);
// Moves the mesh's own origin to point without moving what it draws; FALSE when a placement is
// already set.
BOOL RecentreMesh(T3dMesh* mesh, const D3DXVECTOR3& point);
// Appends a back face (opposite winding and normals) for every triangle.
BOOL MakeDoubleSided(IDirect3DDevice9* device, T3dMesh* mesh);
