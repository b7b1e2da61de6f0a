/*
 * Puts a built logo into a chosen pose by setting the motion matrices of its nodes. ArrangeLogo
 * runs SetupLogo first and then turns the hands, one text piece, the rings and the main group as
 * the pose asks. Turn passes over a null node, so a part that was not found is left out quietly.
 */
#include "logo_pose.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.2831855f;

void Turn(T3dNode* node, const D3DXMATRIX& m) {
  if (!node) return;
  node->matMotion = m;
  node->bMotion = TRUE;
}

T3dGroup* FindGroup(C3dModel& model, const char* name) {
  for (int i = 0; i < model.m_nGroups; ++i)
    if (std::strcmp(model.m_groups[i].szName, name) == 0) return &model.m_groups[i];
  return nullptr;
}

}  // namespace

void ArrangeLogo(CScene& scene, const TLogoPose& pose) {
  SetupLogo(scene);
  const LogoScript& g = g_script;
  C3dModel& model = scene.m_model;

  if (pose.showLeaves && g.mainGroup) {
    if (T3dGroup* leaves = FindGroup(model, "Leaves")) g.mainGroup->AddChild(CHILD_GROUP, leaves);
  }

  // Hands turn about +Y through the centre, clockwise as the camera sees it.
  const float minute = pose.minute / 60.0f;
  // One scratch matrix serves every turn: each D3DX call fills it and returns its address, and
  // Turn copies it into the node before the next call.
  D3DXMATRIX m;
  // At 10:09 the hour hand stands at 10.15 / 12 of a turn, 304.5 degrees, and the minute hand at
  // 54. Seconds do not move the minute hand.
  Turn(g.hourHand, *D3DXMatrixRotationY(&m, (pose.hour + minute) / 12.0f * kTwoPi));
  Turn(g.minuteHand, *D3DXMatrixRotationY(&m, minute * kTwoPi));
  Turn(g.secondHand, *D3DXMatrixRotationY(&m, pose.second / 60.0f * kTwoPi));

  if (pose.spinningPiece) {
    Turn(model.FindMesh(pose.spinningPiece),
         *D3DXMatrixRotationZ(&m, pose.spinDegrees * kTwoPi / 360));
  }
  if (pose.ringTurnDegrees != 0) {
    T3dMesh* rings[3] = {g.ringOuter, g.ringMiddle, g.ringInner};
    for (int i = 0; i < 3; ++i) {
      // Gives 240 degrees for the outer ring, 120 for the middle one and 0 for the inner one.
      const float axisAngle = (2 - i) * kTwoPi / 3;  // inner ring at 0, as the clock draws it
      const D3DXVECTOR3 axis(std::cos(axisAngle), 0, std::sin(axisAngle));
      Turn(rings[i], *D3DXMatrixRotationAxis(&m, &axis, pose.ringTurnDegrees * kTwoPi / 360));
    }
  }
  if (pose.swingDegrees != 0) {
    Turn(g.mainGroup, *D3DXMatrixRotationZ(&m, pose.swingDegrees * kTwoPi / 360));
  }
}
