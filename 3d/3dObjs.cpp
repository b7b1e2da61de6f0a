// C3dModel's lifetime, lookup, structure and drawing.
#include "3dObjs.h"

#include <cstring>

namespace {

// At most 64 groups exist, so a walk deeper than that has met a cycle.
constexpr int kMaxDepth = MAX_3D_GROUPS;

// A null name becomes the empty string, and a name of 256 or more characters keeps its first 255,
// which leaves room for the NUL.
void CopyName(char (&dest)[256], const char* name) {
  size_t n = name ? strnlen(name, sizeof dest - 1) : 0;
  if (n) std::memcpy(dest, name, n);
  dest[n] = '\0';
}

int CountTrianglesAt(const T3dGroup* group, int depth) {
  if (!group || depth > kMaxDepth) return 0;
  int total = 0;
  // nChildren is a public field beside the vector, so the smaller of the two bounds the loop: a
  // count of 5 over 3 entries visits 3.
  int n = group->nChildren < static_cast<int>(group->children.size())
              ? group->nChildren
              : static_cast<int>(group->children.size());
  for (int i = 0; i < n; ++i) {
    const T3dChild& child = group->children[static_cast<size_t>(i)];
    // nTriangles is read straight through pNode below, so a null child has to be passed over here.
    if (!child.pNode) continue;
    if (child.nKind == CHILD_MESH)
      total += static_cast<const T3dMesh*>(child.pNode)->nTriangles;
    else if (child.nKind == CHILD_GROUP)
      total += CountTrianglesAt(static_cast<const T3dGroup*>(child.pNode), depth + 1);
  }
  return total;
}

}  // namespace

// The matrices start as identity because D3DXMATRIX's default constructor leaves its elements
// unset; a flag raised before its matrix is filled then changes nothing.
T3dNode::T3dNode() {
  D3DXMatrixIdentity(&matPlacement);
  D3DXMatrixIdentity(&matMotion);
}

void T3dGroup::AddChild(int kind, T3dNode* node) {
  children.push_back(T3dChild{kind, node});
  nChildren = static_cast<int>(children.size());
}

int T3dGroup::CountTriangles() const { return CountTrianglesAt(this, 0); }

void C3dModel::Clear() {
  for (int i = 0; i < m_nMeshes; ++i) {
    T3dMesh& mesh = m_meshes[i];
    if (mesh.pVertexBuffer) mesh.pVertexBuffer->Release();
    // Resetting the mesh after the release also nulls pVertexBuffer, so a second Clear cannot
    // release the same reference again.
    mesh = T3dMesh();
  }
  for (int i = 0; i < m_nGroups; ++i) m_groups[i] = T3dGroup();
  m_nGroups = 0;
  m_nMeshes = 0;
  m_nMaterials = 0;
  m_pRoot = nullptr;
}

T3dMesh* C3dModel::FindMesh(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < m_nMeshes; ++i)
    if (std::strcmp(m_meshes[i].szName, name) == 0) return &m_meshes[i];
  return nullptr;
}

T3dGroup* C3dModel::AddGroup(const char* name) {
  if (m_nGroups >= MAX_3D_GROUPS) return nullptr;
  // Groups live in a fixed array, so the returned pointer stays valid while more are added. After
  // Clear the same slot is handed out again.
  T3dGroup& group = m_groups[m_nGroups++];
  group = T3dGroup();
  CopyName(group.szName, name);
  return &group;
}

// ---- Drawing ------------------------------------------------------------------------------------
// No allocation here: the walk keeps its saved transforms on the stack.

namespace {

// Composes the node's transforms onto the device's world transform; returns whether it did, so
// the caller can put the saved one back.
bool PushNodeTransform(IDirect3DDevice9* device, const T3dNode& node, D3DXMATRIX* saved) {
  // With neither flag set, saved is left unfilled, so the caller may restore it only when the
  // result is true.
  if (!node.bPlacement && !node.bMotion) return false;
  device->GetTransform(D3DTS_WORLD, saved);
  D3DXMATRIX world = *saved, product;
  // D3DX matrices act on row vectors, so the left factor applies first: motion, then placement,
  // then the parent. With a motion of 90 degrees about z and a placement of +10 in x, the point
  // (1, 0, 0) goes to (0, 1, 0) and then (10, 1, 0); multiplying in the other order would give (0,
  // 11, 0).
  if (node.bPlacement) world = *D3DXMatrixMultiply(&product, &node.matPlacement, &world);
  if (node.bMotion) world = *D3DXMatrixMultiply(&product, &node.matMotion, &world);
  device->SetTransform(D3DTS_WORLD, &world);
  return true;
}

}  // namespace

void C3dModel::Draw() { DrawGroup(m_pRoot); }

void C3dModel::DrawGroup(const T3dGroup* group) { DrawGroupAt(group, 0); }

void C3dModel::DrawMesh(const T3dMesh* mesh) { DrawMeshAt(mesh); }

void C3dModel::DrawMeshAt(const T3dMesh* mesh) {
  if (!mesh || !m_pDevice) return;
  // A mesh with nMaterial -1 sets nothing and is drawn with whatever material the device last
  // received.
  if (mesh->nMaterial >= 0 && mesh->nMaterial < MAX_3D_MATERIALS)
    m_pDevice->SetMaterial(&m_materials[mesh->nMaterial].material);
  D3DXMATRIX saved;
  bool pushed = PushNodeTransform(m_pDevice, *mesh, &saved);
  m_pDevice->SetStreamSource(0, mesh->pVertexBuffer, 0, sizeof(T3dVertex));
  m_pDevice->SetFVF(T3DVERTEX_FVF);
  m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh->nTriangles));
  if (pushed) m_pDevice->SetTransform(D3DTS_WORLD, &saved);
}

void C3dModel::DrawGroupAt(const T3dGroup* group, int depth) {
  if (!group || !m_pDevice || depth > kMaxDepth) return;
  D3DXMATRIX saved;
  // The group's transform stays on the device while its children are drawn, so each child composes
  // its own onto it.
  bool pushed = PushNodeTransform(m_pDevice, *group, &saved);
  int n = group->nChildren < static_cast<int>(group->children.size())
              ? group->nChildren
              : static_cast<int>(group->children.size());
  for (int i = 0; i < n; ++i) {
    const T3dChild& child = group->children[static_cast<size_t>(i)];
    if (child.nKind == CHILD_MESH)
      DrawMeshAt(static_cast<const T3dMesh*>(child.pNode));
    else if (child.nKind == CHILD_GROUP)
      DrawGroupAt(static_cast<const T3dGroup*>(child.pNode), depth + 1);
  }
  // Restored only after the last child, so that the group's siblings start from the parent's
  // transform again.
  if (pushed) m_pDevice->SetTransform(D3DTS_WORLD, &saved);
}
