// The logo set-up: named meshes gathered into groups under "Main", back faces added to rings and
// hands, letters and text shrunk, text pieces re-centred so each turns about its own middle.
#include <cstdio>

#include "MyScript.h"
#include "platform/framework/trace.h"

LogoScript g_script;

namespace {

constexpr const char* kRingNames[] = {"RingOuter", "RingMiddle", "RingInner"};
constexpr const char* kLetterNames[kLetterCount] = {
    "Letter_Qo", "Letter_Qff", "Letter_Qlf", "Letter_Ro", "Letter_R", "Letter_Xo", "Letter_X"};
constexpr const char* kNumberNames[] = {"12", "3", "6", "9", "1",  "2",
                                        "4",  "5", "7", "8", "10", "11"};
constexpr const char* kLeafNames[] = {"Leaf01", "Leaf02", "Leaf03",  "Leaf04",
                                      "Leaf05", "Leaf06", "LeafNode"};
// Rows of 8, 10 and 9 pieces, row by row.
constexpr int kRowLengths[] = {8, 10, 9};
constexpr float kShrink = 0.8f;

// A missing part or a full model simply leaves that part out: nothing here may fail.
void Add(T3dGroup* group, int kind, T3dNode* node) {
  if (group && node) group->AddChild(kind, node);
}

void MakeDoubleSidedIfThere(CScene& scene, T3dMesh* mesh) {
  if (mesh) MakeDoubleSided(scene.m_pDevice, mesh);
}

void Shrink(T3dMesh* mesh) {
  if (!mesh) return;
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, kShrink, kShrink, kShrink);
  TransformMeshVertices(mesh, scale);
}

void RecentreOnBounds(T3dMesh* mesh) {
  float minX, maxX, minY, maxY, minZ, maxZ;
  if (!mesh || !GetMeshBounds(mesh, minX, maxX, minY, maxY, minZ, maxZ)) return;
  RecentreMesh(mesh, D3DXVECTOR3((minX + maxX) / 2, (minY + maxY) / 2, (minZ + maxZ) / 2));
}

}  // namespace

void SetupLogo(CScene& scene) {
  C3dModel& model = scene.m_model;
  LogoScript& s = g_script;

  s.mainGroup = model.AddGroup("Main");

  T3dMesh** rings[] = {&s.ringOuter, &s.ringMiddle, &s.ringInner};
  for (int i = 0; i < 3; ++i) {
    *rings[i] = model.FindMesh(kRingNames[i]);
    MakeDoubleSidedIfThere(scene, *rings[i]);
  }
  for (T3dMesh** ring : rings) Add(s.mainGroup, CHILD_MESH, *ring);

  s.lettersGroup = model.AddGroup("QRX Letters");
  for (int i = 0; i < kLetterCount; ++i) {
    s.letters[i] = model.FindMesh(kLetterNames[i]);
    Add(s.lettersGroup, CHILD_MESH, s.letters[i]);
  }
  Add(s.mainGroup, CHILD_GROUP, s.lettersGroup);

  s.textGroup = model.AddGroup("Qrx Text");
  int piece = 0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 1; col <= kRowLengths[row]; ++col) {
      char name[16];
      std::snprintf(name, sizeof name, "L_r%dc%d", row + 1, col);
      s.textPieces[piece] = model.FindMesh(name);
      Add(s.textGroup, CHILD_MESH, s.textPieces[piece]);
      ++piece;
    }
  }
  Add(s.mainGroup, CHILD_GROUP, s.textGroup);

  s.numbersGroup = model.AddGroup("Watch Numbers");
  for (const char* name : kNumberNames) Add(s.numbersGroup, CHILD_MESH, model.FindMesh(name));

  s.secondHand = model.FindMesh("Second");
  s.minuteHand = model.FindMesh("Minute");
  s.hourHand = model.FindMesh("Hour");
  MakeDoubleSidedIfThere(scene, s.secondHand);
  MakeDoubleSidedIfThere(scene, s.minuteHand);
  MakeDoubleSidedIfThere(scene, s.hourHand);
  Add(s.mainGroup, CHILD_MESH, s.hourHand);
  Add(s.mainGroup, CHILD_MESH, s.minuteHand);
  Add(s.mainGroup, CHILD_MESH, s.secondHand);
  Add(s.mainGroup, CHILD_GROUP, s.numbersGroup);

  // Scaled about the origin, the point the hands turn about.
  for (T3dMesh* letter : s.letters) Shrink(letter);
  for (T3dMesh* textPiece : s.textPieces) Shrink(textPiece);
  for (T3dMesh* textPiece : s.textPieces) RecentreOnBounds(textPiece);

  // The leaves are prepared like the letters but hang in no drawn group.
  T3dGroup* leaves = model.AddGroup("Leaves");
  for (const char* name : kLeafNames) {
    T3dMesh* leaf = model.FindMesh(name);
    Add(leaves, CHILD_MESH, leaf);
    MakeDoubleSidedIfThere(scene, leaf);
    Shrink(leaf);
  }

  model.m_pRoot = s.mainGroup;
  Trace("MyScript", "Model has %d triangles", s.mainGroup ? s.mainGroup->CountTriangles() : 0);
}
