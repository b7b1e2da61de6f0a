// The clock step with a frozen clock: the hands, the text pieces' turns, the minute's ring spin
// and the swing. The script moves plain nodes here: no model, no device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Saver/MyScript.h"
#include "Saver/ProcessState.h"
#include "platform/framework/systime.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

class LogoClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    LogoScript& g = g_script;
    g.mainGroup = &main;
    g.ringOuter = &rings[0];
    g.ringMiddle = &rings[1];
    g.ringInner = &rings[2];
    g.secondHand = &hands[0];
    g.minuteHand = &hands[1];
    g.hourHand = &hands[2];
    for (int i = 0; i < kTextPieceCount; ++i) g.textPieces[i] = &pieces[i];
  }
  void TearDown() override {
    SetFakeClock(nullptr);
    ResetProcessState();
  }

  // Freezes the clocks at a local time on a fixed day, with timeGetTime at ticks.
  static void PinClock(WORD hour, WORD minute, WORD second, WORD ms, DWORD ticks = 0) {
    FakeClock clock{};
    clock.stStart = SYSTEMTIME{2026, 12, 0, 15, hour, minute, second, ms};
    clock.dwStartTicks = ticks;
    clock.bFrozen = true;
    ASSERT_TRUE(SetFakeClock(&clock));
  }

  void Step() { UpdateClock(*scene); }

  // The one text piece that turns now, or -1 (and a failure when more than one does).
  int TurningPiece() const {
    int turning = -1;
    for (int i = 0; i < kTextPieceCount; ++i) {
      if (!pieces[i].bMotion) continue;
      EXPECT_EQ(turning, -1) << "pieces " << turning << " and " << i << " both turn";
      turning = i;
    }
    return turning;
  }

  std::unique_ptr<CScene> scene = std::make_unique<CScene>();
  T3dGroup main;
  T3dMesh rings[3], hands[3], pieces[kTextPieceCount];
};

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "row " << r << " col " << c;
}

float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Where a hand that points at 12 (+Z, up on the screen) points after its motion.
D3DXVECTOR3 Pointing(const T3dMesh& hand) {
  D3DXVECTOR3 up(0, 0, 1), out;
  D3DXVec3TransformCoord(&out, &up, &hand.matMotion);  // a rotation about the origin
  return out;
}

TEST_F(LogoClock, HandsShowTheLocalTime) {
  const struct {
    WORD h, m, s, ms;
    float secondTurns, minuteTurns, hourTurns;  // fractions of a full turn
  } cases[] = {
      {15, 30, 0, 0, 0.0f, 0.5f, 15.5f / 12},  // 15.5/12 of a turn shows as 3.5/12
      {10, 9, 36, 999, 36.0f / 60, 9.0f / 60, (10 + 9.0f / 60) / 12},
      {0, 0, 59, 500, 59.0f / 60, 0.0f, 0.0f},
      {23, 59, 1, 0, 1.0f / 60, 59.0f / 60, (23 + 59.0f / 60) / 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s << "." << c.ms);
    PinClock(c.h, c.m, c.s, c.ms);
    Step();
    const struct {
      const T3dMesh& hand;
      float turns;
    } checks[] = {{hands[0], c.secondTurns}, {hands[1], c.minuteTurns}, {hands[2], c.hourTurns}};
    for (const auto& check : checks) {
      EXPECT_TRUE(check.hand.bMotion);
      D3DXMATRIX expected;
      D3DXMatrixRotationY(&expected, check.turns * kTwoPi);
      ExpectMatrixNear(check.hand.matMotion, expected, 2e-5f);
    }
  }
  // Seen by the camera the turn is clockwise: at 15:00 the hour hand points right (+X), at 15:30
  // the minute hand points down.
  PinClock(15, 0, 0, 0);
  Step();
  EXPECT_NEAR(Pointing(hands[2]).x, 1.0f, 1e-5f);
  PinClock(15, 30, 0, 0);
  Step();
  EXPECT_NEAR(Pointing(hands[1]).z, -1.0f, 1e-5f);
}

// Each new second hands the turn to the next piece, starting at index 1 at start-up; steps that
// skip seconds still advance by one. The turning piece makes one turn about its vertical axis in
// the course of each second.
TEST_F(LogoClock, TextPiecesTakeTurnsOnePerNewSecond) {
  const struct {
    DWORD advanceMs;  // before this step
    int turning;
    float turnFraction;
  } steps[] = {
      {0, 1, 0.0f},     // 10:08:30.000 first step: a new second
      {250, 1, 0.25f},  // same second: same piece, a quarter turn
      {750, 2, 0.0f},   // 10:08:31.000
      {4500, 3, 0.5f},  // 10:08:35.500: four seconds skipped, one step on
  };
  PinClock(10, 8, 30, 0);
  for (const auto& s : steps) {
    SCOPED_TRACE(::testing::Message() << "piece " << s.turning);
    AdvanceFakeClock(s.advanceMs);
    Step();
    ASSERT_EQ(TurningPiece(), s.turning);
    D3DXMATRIX expected;
    D3DXMatrixRotationZ(&expected, s.turnFraction * kTwoPi);
    ExpectMatrixNear(pieces[s.turning].matMotion, expected, 1e-5f);
  }
  // Round the 27 pieces: index 0 gets its first turn 26 seconds after the start.
  std::vector<int> order;
  for (int i = 0; i < 27; ++i) {
    AdvanceFakeClock(1000);
    Step();
    order.push_back(TurningPiece());
  }
  for (int i = 0; i < 27; ++i) EXPECT_EQ(order[i], (4 + i) % 27) << i;
}

// At second 0 of a minute the three rings turn once within three seconds about axes drawn from
// the calendar second; at second 3 they are back at rest. A minute whose second 0 no step sees
// has no spin.
TEST_F(LogoClock, RingsSpinForThreeSecondsFromEachFullMinuteThatIsSeen) {
  PinClock(10, 8, 59, 900);
  Step();
  for (const T3dMesh& ring : rings) EXPECT_FALSE(ring.bMotion);
  EXPECT_FALSE(g_script.ringSpinActive);

  AdvanceFakeClock(200);  // 10:09:00.100
  Step();
  ASSERT_TRUE(g_script.ringSpinActive);
  const D3DXVECTOR3* axes = g_script.ringAxes;
  // The inner axis lies in the dial's plane; the others follow one of the two designed patterns.
  EXPECT_NEAR(Length(axes[2]), 1.0f, 1e-5f);
  EXPECT_EQ(axes[2].y, 0.0f);
  if (axes[1].y == 1.0f) {  // outer and inner turn opposite ways, the middle in the screen plane
    EXPECT_NEAR(axes[0].x, -axes[2].x, 1e-6f);
    EXPECT_NEAR(axes[0].z, -axes[2].z, 1e-6f);
  } else {  // three axes 120 degrees apart
    const D3DXVECTOR3 sum(axes[0].x + axes[1].x + axes[2].x, axes[0].y + axes[1].y + axes[2].y,
                          axes[0].z + axes[1].z + axes[2].z);
    EXPECT_NEAR(Length(sum), 0.0f, 1e-5f);
  }

  AdvanceFakeClock(1400);  // 10:09:01.500: half a turn
  Step();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(rings[i].bMotion);
    D3DXMATRIX expected;
    D3DXMatrixRotationAxis(&expected, &axes[i], 0.5f * kTwoPi);
    ExpectMatrixNear(rings[i].matMotion, expected, 1e-5f);
  }
  AdvanceFakeClock(1500);  // 10:09:03.000
  Step();
  EXPECT_FALSE(g_script.ringSpinActive);
  for (const T3dMesh& ring : rings) EXPECT_FALSE(ring.bMotion);

  PinClock(10, 9, 59, 900);
  Step();
  AdvanceFakeClock(1600);  // 10:10:01.500, second 0 skipped
  Step();
  EXPECT_FALSE(g_script.ringSpinActive);
  for (const T3dMesh& ring : rings) EXPECT_FALSE(ring.bMotion);
}

// Two steps in the same calendar second at the start of a minute choose the same axes (two
// windows in one process, or a step repeated): the generator is seeded from that second.
TEST_F(LogoClock, RingAxesAreTheSameWithinOneCalendarSecond) {
  PinClock(10, 9, 0, 50);
  Step();
  ASSERT_TRUE(g_script.ringSpinActive);
  const D3DXVECTOR3 first[3] = {g_script.ringAxes[0], g_script.ringAxes[1], g_script.ringAxes[2]};
  AdvanceFakeClock(900);         // 10:09:00.950
  g_script.previousSecond = -1;  // as a fresh start would see it
  std::srand(12345);             // whatever the generator did in between
  Step();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_script.ringAxes[i].x, first[i].x) << i;
    EXPECT_EQ(g_script.ringAxes[i].y, first[i].y) << i;
    EXPECT_EQ(g_script.ringAxes[i].z, first[i].z) << i;
  }
}

// The swing follows timeGetTime with a period of 5 s and an amplitude of pi/8, and follows the
// pendulum flag on every step.
TEST_F(LogoClock, SwingFollowsTheTickCountAndStopsWithTheFlag) {
  scene->m_bPendulous = TRUE;
  const struct {
    DWORD ticks;
    float angle;
  } cases[] = {
      {0, 0.0f},    {1250, 0.39269909f},  // a quarter period: the extreme, +pi/8
      {2500, 0.0f}, {3750, -0.39269909f}, {6250, 0.39269909f},  // the period repeats
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tick " << c.ticks);
    PinClock(10, 8, 30, 0, c.ticks);
    Step();
    ASSERT_TRUE(main.bMotion);
    D3DXMATRIX expected;
    D3DXMatrixRotationZ(&expected, c.angle);
    ExpectMatrixNear(main.matMotion, expected, 1e-5f);
  }
  // Cleared (the configuration dialog's check box): at rest from the next step on.
  scene->m_bPendulous = FALSE;
  Step();
  EXPECT_FALSE(main.bMotion);
}

}  // namespace
