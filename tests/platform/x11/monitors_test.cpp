// The monitors: which one is the primary, which of X's monitors a person sees, and what X reports
// for a root split into two monitors with the primary on either side.
#include "platform/x11/monitors.h"

#include <gtest/gtest.h>

#include "tests/platform/x11/x11_fixture.h"

namespace {

using qrx::x11::Monitor;
using qrx::x11::ScreenRect;

constexpr ScreenRect kLeft{0, 0, 1280, 1024};
constexpr ScreenRect kRight{1280, 0, 1280, 1024};
constexpr ScreenRect kWhole{0, 0, 2560, 1024};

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

TEST(PrimaryMonitor, EnclosingMonitorsAndRepeatsAreLeftOut) {
  const struct {
    const char* name;
    std::vector<Monitor> monitors;
    std::vector<Monitor> seen;
  } cases[] = {
      {"split output",
       {{kRight, true}, {kLeft, false}, {kWhole, false}},
       {{kRight, true}, {kLeft, false}}},
      {"a repeat passes on its mark",
       {{kLeft, false}, {kLeft, true}, {kRight, false}},
       {{kLeft, true}, {kRight, false}}},
      {"side by side stay", {{kLeft, false}, {kRight, false}}, {{kLeft, false}, {kRight, false}}},
      {"one", {{kWhole, true}}, {{kWhole, true}}},
  };
  for (const auto& c : cases) {
    const std::vector<Monitor> seen = qrx::x11::DistinctMonitors(c.monitors);
    ASSERT_EQ(seen.size(), c.seen.size()) << c.name;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].rect, c.seen[i].rect) << c.name << " " << i;
      EXPECT_EQ(seen[i].primary, c.seen[i].primary) << c.name << " " << i;
    }
  }
}

TEST(PrimaryMonitor, FollowsTheLayoutXReports) {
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
  };
  for (const auto& c : cases) {
    std::string why;
    ASSERT_TRUE(x11test::Server()->SetMonitors(c.layout, &why)) << why;
    ScreenRect primary;
    ASSERT_TRUE(qrx::x11::PrimaryMonitor(&primary)) << c.name;
    EXPECT_EQ(primary, c.primary) << c.name;
    EXPECT_EQ(qrx::x11::Monitors().size(), c.count) << c.name;
  }
  ASSERT_TRUE(x11test::Server()->SetMonitors({}));
}

}  // namespace
