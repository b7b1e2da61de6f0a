// The monitors: which one is the primary, which of X's monitors a person sees, and what X reports
// for a root split into two monitors with the primary on either side.
#include "platform/x11/monitors.h"

#include <gtest/gtest.h>

#include "tests/platform/x11/x11_fixture.h"

namespace {

using qrx::x11::Monitor;
using qrx::x11::ScreenRect;

// The halves share an edge without overlapping: the left one covers columns 0 to 1279 and the
// right one starts at 1280. Together they fill the whole exactly, which the cases below depend on.
constexpr ScreenRect kLeft{0, 0, 1280, 1024};
constexpr ScreenRect kRight{1280, 0, 1280, 1024};
constexpr ScreenRect kWhole{0, 0, 2560, 1024};

// A mark wins over position, and position over order in the list. An empty list gives -1, so a
// caller has to check the index before using it.
TEST(PrimaryMonitor, MarkedOneElseTheOneAtTheOriginElseTheFirst) {
  const struct {
    const char* name;
    std::vector<Monitor> monitors;
    int primary;
  } cases[] = {
      {"marked, right of the origin", {{kLeft, false}, {kRight, true}}, 1},
      {"none marked: the one at the origin", {{kRight, false}, {kLeft, false}}, 1},
      {"none marked, none at the origin", {{{10, 10, 100, 100}, false}, {kRight, false}}, 0},
      {"none at all", {}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(qrx::x11::PrimaryIndex(c.monitors), c.primary) << c.name;
}

// A monitor goes when others inside it cover all of it, as two 1280-wide halves cover 2560. In the
// nested case the two 640-wide parts fill the left half, and the halves fill the whole, so both
// larger ones go. One half alone leaves the whole standing.
TEST(PrimaryMonitor, RepeatsAndMonitorsTheOthersFillAreLeftOutButNeverThePrimary) {
  constexpr ScreenRect kLarge{0, 0, 2560, 1440};
  constexpr ScreenRect kProjector{0, 0, 1920, 1080};
  const struct {
    const char* name;
    std::vector<Monitor> monitors;
    std::vector<Monitor> seen;
  } cases[] = {
      {"split output: its own monitor goes",
       {{kRight, true}, {kLeft, false}, {kWhole, false}},
       {{kRight, true}, {kLeft, false}}},
      {"a repeat passes on its mark",
       {{kLeft, false}, {kLeft, true}, {kRight, false}},
       {{kLeft, true}, {kRight, false}}},
      {"side by side stay", {{kLeft, false}, {kRight, false}}, {{kLeft, false}, {kRight, false}}},
      {"one", {{kWhole, true}}, {{kWhole, true}}},
      {"a primary mirrored to a smaller projector at its corner",
       {{kLarge, true}, {kProjector, false}},
       {{kLarge, true}, {kProjector, false}}},
      {"a primary enclosing the others stays",
       {{kLeft, false}, {kWhole, true}, {kRight, false}},
       {{kLeft, false}, {kWhole, true}, {kRight, false}}},
      {"the whole screen with only part of it split off stays",
       {{kWhole, false}, {kLeft, true}},
       {{kWhole, false}, {kLeft, true}}},
      {"nested splits leave the smallest",
       {{kWhole, false},
        {kLeft, false},
        {{0, 0, 640, 1024}, true},
        {{640, 0, 640, 1024}, false},
        {kRight, false}},
       {{{0, 0, 640, 1024}, true}, {{640, 0, 640, 1024}, false}, {kRight, false}}},
  };
  for (const auto& c : cases) {
    const std::vector<Monitor> seen = qrx::x11::DistinctMonitors(c.monitors);
    // A wrong size has to stop the test here, since the loop indexes the expected list by the size
    // of the result. Survivors are compared by position, so they must keep their order from the
    // input.
    ASSERT_EQ(seen.size(), c.seen.size()) << c.name;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].rect, c.seen[i].rect) << c.name << " " << i;
      EXPECT_EQ(seen[i].primary, c.seen[i].primary) << c.name << " " << i;
    }
  }
}

// What a cover leaves to the saver's window: the parts of a monitor outside the primary.
TEST(PrimaryMonitor, AreaOutsideThePrimary) {
  // The parts come in a fixed order: full-width bands above and below the hole, then the pieces
  // left and right of it, only as tall as the hole. They never overlap. For the middle case 30000
  // + 30000 + 10000 + 10000 = 80000, which is 300 x 300 less the hole's 10000. Empty parts are
  // left out, so the corner case has just two: 1440 - 1080 = 360 rows below and 2560 - 1920 = 640
  // columns beside.
  const struct {
    const char* name;
    ScreenRect area, hole;
    std::vector<ScreenRect> parts;
  } cases[] = {
      {"beside it", kRight, kLeft, {kRight}},
      {"inside it", {0, 0, 1920, 1080}, {0, 0, 2560, 1440}, {}},
      {"the same", kLeft, kLeft, {}},
      {"around its corner",
       {0, 0, 2560, 1440},
       {0, 0, 1920, 1080},
       {{0, 1080, 2560, 360}, {1920, 0, 640, 1080}}},
      {"around its middle",
       {0, 0, 300, 300},
       {100, 100, 100, 100},
       {{0, 0, 300, 100}, {0, 200, 300, 100}, {0, 100, 100, 100}, {200, 100, 100, 100}}},
  };
  for (const auto& c : cases) EXPECT_EQ(qrx::x11::AreaOutside(c.area, c.hole), c.parts) << c.name;
}

TEST(PrimaryMonitor, FollowsTheLayoutXReports) {
  // Only this test needs an X server; the ones above work on plain lists of rectangles.
  REQUIRE_X();
  const struct {
    const char* name;
    std::vector<std::string> layout;
    ScreenRect primary;
    size_t count;
  } cases[] = {
      {"no monitors set: the whole root", {}, kWhole, 1},
      {"primary on the right", {"L 1280x1024+0+0", "*R 1280x1024+1280+0"}, kRight, 2},
      {"primary on the left", {"*L 1280x1024+0+0", "R 1280x1024+1280+0"}, kLeft, 2},
      {"primary mirrored to a smaller monitor", {"*W 2560x1024+0+0", "P 1280x1024+0+0"}, kWhole, 2},
  };
  for (const auto& c : cases) {
    std::string why;
    // In a layout the star marks the primary, followed by a name and then width x height + x + y.
    // An empty layout takes the set monitors away, and the root counts as one.
    ASSERT_TRUE(x11test::Server()->SetMonitors(c.layout, &why)) << why;
    ScreenRect primary;
    ASSERT_TRUE(qrx::x11::PrimaryMonitor(&primary)) << c.name;
    EXPECT_EQ(primary, c.primary) << c.name;
    EXPECT_EQ(qrx::x11::Monitors().size(), c.count) << c.name;
  }
  // The layout lives in the server and not in this test, so it is cleared for whatever uses the
  // same server next.
  ASSERT_TRUE(x11test::Server()->SetMonitors({}));
}

}  // namespace
