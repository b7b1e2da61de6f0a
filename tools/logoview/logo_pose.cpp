#include "logo_pose.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr float kTwoPi = 6.2831855f;

void AddMeshes(C3dModel& model, T3dGroup* group, const std::string* names, int count,
               IDirect3DDevice9* device, bool doubleSided, bool shrink, bool recentre) {
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, 0.8f, 0.8f, 0.8f);
  for (int i = 0; i < count; ++i) {
    T3dMesh* mesh = model.FindMesh(names[i].c_str());
    if (!mesh) {
      std::fprintf(stderr, "logoview: no mesh \"%s\"\n", names[i].c_str());
      continue;
    }
    if (doubleSided) MakeDoubleSided(device, mesh);
    if (shrink) TransformMeshVertices(mesh, scale);
    float x0, x1, y0, y1, z0, z1;
    if (recentre && GetMeshBounds(mesh, x0, x1, y0, y1, z0, z1)) {
      RecentreMesh(mesh, D3DXVECTOR3((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2));
    }
    group->AddChild(CHILD_MESH, mesh);
  }
}

}  // namespace

void ArrangeLogo(IDirect3DDevice9* device, C3dModel& model, const TLogoPose& pose) {
  T3dGroup* main = model.AddGroup("Main");
  const std::string rings[] = {"RingOuter", "RingMiddle", "RingInner"};
  AddMeshes(model, main, rings, 3, device, true, false, false);

  T3dGroup* letters = model.AddGroup("QRX Letters");
  const std::string letterNames[] = {"Letter_Qo", "Letter_Qff", "Letter_Qlf", "Letter_Ro",
                                     "Letter_R",  "Letter_Xo",  "Letter_X"};
  AddMeshes(model, letters, letterNames, 7, device, false, true, false);
  main->AddChild(CHILD_GROUP, letters);

  T3dGroup* text = model.AddGroup("Qrx Text");
  const int rowLength[3] = {8, 10, 9};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < rowLength[row]; ++col) {
      const std::string name = "L_r" + std::to_string(row + 1) + "c" + std::to_string(col + 1);
      AddMeshes(model, text, &name, 1, device, false, true, true);
    }
  }
  main->AddChild(CHILD_GROUP, text);

  const std::string hands[] = {"Hour", "Minute", "Second"};
  AddMeshes(model, main, hands, 3, device, true, false, false);

  T3dGroup* numbers = model.AddGroup("Watch Numbers");
  const std::string numberNames[] = {"12", "3", "6", "9", "1", "2", "4", "5", "7", "8", "10", "11"};
  AddMeshes(model, numbers, numberNames, 12, device, false, false, false);
  main->AddChild(CHILD_GROUP, numbers);

  if (pose.showLeaves) {
    T3dGroup* leaves = model.AddGroup("Leaves");
    const std::string leafNames[] = {"Leaf01", "Leaf02", "Leaf03",  "Leaf04",
                                     "Leaf05", "Leaf06", "LeafNode"};
    AddMeshes(model, leaves, leafNames, 7, device, true, true, false);
    main->AddChild(CHILD_GROUP, leaves);
  }
  model.m_pRoot = main;

  // Hands turn about +Y through the centre, clockwise as the camera sees it.
  const float minute = pose.minute / 60.0f;
  const float angles[3] = {(pose.hour + minute) / 12.0f * kTwoPi, minute * kTwoPi,
                           pose.second / 60.0f * kTwoPi};
  for (int i = 0; i < 3; ++i) {
    if (T3dMesh* hand = model.FindMesh(hands[i].c_str())) {
      D3DXMatrixRotationY(&hand->matMotion, angles[i]);
      hand->bMotion = TRUE;
    }
  }
  if (pose.spinningPiece) {
    if (T3dMesh* piece = model.FindMesh(pose.spinningPiece)) {
      D3DXMatrixRotationZ(&piece->matMotion, pose.spinDegrees * kTwoPi / 360);
      piece->bMotion = TRUE;
    }
  }
  if (pose.ringTurnDegrees != 0) {
    for (int i = 0; i < 3; ++i) {
      T3dMesh* ring = model.FindMesh(rings[i].c_str());
      if (!ring) continue;
      const float axisAngle = (2 - i) * kTwoPi / 3;  // inner ring at 0, as the clock draws it
      const D3DXVECTOR3 axis(std::cos(axisAngle), 0, std::sin(axisAngle));
      D3DXMatrixRotationAxis(&ring->matMotion, &axis, pose.ringTurnDegrees * kTwoPi / 360);
      ring->bMotion = TRUE;
    }
  }
  if (pose.swingDegrees != 0) {
    D3DXMatrixRotationZ(&main->matMotion, pose.swingDegrees * kTwoPi / 360);
    main->bMotion = TRUE;
  }
}
