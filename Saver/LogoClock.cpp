// The clock: hands from the local time, one text piece turning each second, the rings' spin at
// every full minute and the pendulum swing. Overwrites motion transforms; never accumulates.
#include <cmath>
#include <cstdlib>

#include "MyScript.h"
#include "platform/framework/systime.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kSixtieth = 0.016666668f;
constexpr float kTwelfth = 0.083333336f;
constexpr float kMilli = 0.001f;
constexpr float kRandScale = 3.0518509e-05f;  // 1 / 32767
constexpr float kThirdTurn = 2.0943952f;
constexpr float kTwoThirdsTurn = 4.1887903f;
constexpr DWORD kSwingPeriod = 5000;
constexpr float kSwingRate = 0.0002f;
// Pi / 8, a swing of 22.5 degrees to either side.
constexpr float kSwingAmplitude = 0.39269909f;

void SetMotion(T3dNode* node, const D3DXMATRIX& m) {
  if (!node) return;
  node->matMotion = m;
  node->bMotion = TRUE;
}

void StopMotion(T3dNode* node) {
  if (node) node->bMotion = FALSE;
}

void TurnHand(T3dMesh* hand, float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, angle);
  SetMotion(hand, m);
}

// The axes of this minute's spin; the same within one calendar second (srand is seeded from it).
void ChooseRingAxes(LogoScript& g) {
  // The remainder is at most 32765, so theta stays just under a full turn.
  const float theta = static_cast<float>(std::rand() % 32766) * kRandScale * kTwoPi;
  g.ringAxes[2] = D3DXVECTOR3(std::cos(theta), 0, std::sin(theta));
  // On an even draw the outer axis is the reverse of the inner one, so those two rings turn
  // opposite ways while the middle one spins about Y; otherwise the three axes lie 120 degrees
  // apart in the XZ plane.
  if (std::rand() % 2 == 0) {
    g.ringAxes[1] = D3DXVECTOR3(0, 1, 0);
    g.ringAxes[0] = D3DXVECTOR3(-std::cos(theta), -0.0f, -std::sin(theta));
  } else {
    g.ringAxes[1] = D3DXVECTOR3(std::cos(theta + kThirdTurn), 0, std::sin(theta + kThirdTurn));
    g.ringAxes[0] =
        D3DXVECTOR3(std::cos(theta + kTwoThirdsTurn), 0, std::sin(theta + kTwoThirdsTurn));
  }
}

}  // namespace

void UpdateClock(CScene& scene) {
  LogoScript& g = g_script;
  std::srand(static_cast<unsigned>(Time(nullptr)));

  SYSTEMTIME now;
  GetLocalTime(&now);
  g.currentSecond = now.wSecond;

  TurnHand(g.secondHand, static_cast<float>(g.currentSecond) * kSixtieth * kTwoPi);
  const float m = static_cast<float>(now.wMinute) * kSixtieth;
  TurnHand(g.minuteHand, m * kTwoPi);
  // Hours run to 23 and need no wrap: 15:30 gives 15.5 / 12 = 1.29 turns, which points where 3:30
  // does.
  const float h = static_cast<float>(now.wHour) + m;
  TurnHand(g.hourHand, h * kTwelfth * kTwoPi);

  if (g.currentSecond != g.previousSecond) {
    g.textIndex = (g.textIndex + 1) % kTextPieceCount;
    // A spin starts only when a frame falls within second 0; if none does, that minute passes
    // without one.
    if (g.currentSecond == 0) {
      g.ringSpinActive = TRUE;
      ChooseRingAxes(g);
    }
  }

  if (g.previousTextIndex != g.textIndex) StopMotion(g.textPieces[g.previousTextIndex]);
  D3DXMATRIX turn;
  // One turn per second, 250 ms giving a quarter, so the piece is nearly back at rest when the
  // next takes over.
  D3DXMatrixRotationZ(&turn, static_cast<float>(now.wMilliseconds) * kMilli * kTwoPi);
  SetMotion(g.textPieces[g.textIndex], turn);

  if (g.ringSpinActive) {
    // Counted from the start of the minute, when the spin began: second 2 and 500 ms give 2500. It
    // falls back to 0 each minute, so RingSpinDuration must stay below 60000 for the spin to end.
    const float t = static_cast<float>(now.wMilliseconds + g.currentSecond * 1000);
    g.ringSpinElapsed = t;
    T3dMesh* rings[3] = {g.ringOuter, g.ringMiddle, g.ringInner};
    if (t >= RingSpinDuration) {
      for (T3dMesh* ring : rings) StopMotion(ring);
      g.ringSpinActive = FALSE;
    } else {
      // The spin is one whole turn, so dropping the motion at its end causes no visible jump.
      const float a = t / RingSpinDuration * kTwoPi;
      for (int i = 0; i < 3; ++i) {
        D3DXMATRIX spin;
        D3DXMatrixRotationAxis(&spin, &g.ringAxes[i], a);
        SetMotion(rings[i], spin);
      }
    }
  }

  // Saved only after the comparisons above, which need the last frame's values.
  g.previousSecond = g.currentSecond;
  g.previousTextIndex = g.textIndex;

  if (scene.m_bPendulous) {
    const float phase = static_cast<float>(timeGetTime() % kSwingPeriod) * kSwingRate * kTwoPi;
    D3DXMATRIX swing;
    D3DXMatrixRotationZ(&swing, std::sin(phase) * kSwingAmplitude);
    SetMotion(g.mainGroup, swing);
  } else {
    StopMotion(g.mainGroup);
  }
}
