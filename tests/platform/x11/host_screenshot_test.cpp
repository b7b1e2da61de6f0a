// A host's screenshot: the whole pixmap when it has the window's size, else the part under the
// host window, scaled to the size asked for, black where the window reaches past the picture;
// nothing when the window names none or lies wholly past it.
#include "platform/x11/host_screenshot.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/x11/x11_fixture.h"

namespace {

using x11test::Bgra;
using x11test::Opaque;

constexpr char kProperty[] = "_SCREENSAVER_SCREENSHOT";
constexpr int kShotWidth = 800;
constexpr int kShotHeight = 600;

// Four quadrants of 400 x 300 in their own colours.
constexpr std::uint32_t kQuadrant[2][2] = {{0x112233, 0x445566}, {0x778899, 0xAABBCC}};

e2e::Image Screenshot() {
  e2e::Image picture{kShotWidth, kShotHeight, {}};
  for (int y = 0; y < kShotHeight; ++y)
    for (int x = 0; x < kShotWidth; ++x) picture.pixels.push_back(kQuadrant[y / 300][x / 400]);
  return picture;
}

class HostScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_X();
    shot_ = x11test::X()->CreatePixmap(Screenshot());
  }
  void TearDown() override {
    if (x11test::X() == nullptr) return;
    for (e2e::XWindow w : hosts_) x11test::X()->DestroyWindow(w);
    x11test::X()->FreePixmap(shot_);
  }
  e2e::XWindow Host(int x, int y, int width, int height) {
    hosts_.push_back(x11test::X()->CreateHostWindow(x, y, width, height, 0x000000));
    return hosts_.back();
  }

  e2e::XPixmap shot_ = 0;
  std::vector<e2e::XWindow> hosts_;
};

TEST_F(HostScreenshot, WindowsPartOrWholeScaledToTheSizeAskedFor) {
  struct Probe {
    int x, y;
    std::uint32_t rgb;  // 0: black padding
  };
  const struct {
    const char* name;
    int x, y, width, height;  // the host window on the root
    int askWidth, askHeight;
    std::vector<Probe> probes;
  } cases[] = {
      {"same size: pixel for pixel",
       350,
       250,
       100,
       100,
       100,
       100,
       {{0, 0, kQuadrant[0][0]},
        {49, 49, kQuadrant[0][0]},
        {50, 49, kQuadrant[0][1]},
        {49, 50, kQuadrant[1][0]},
        {99, 99, kQuadrant[1][1]}}},
      {"twice the size",
       350,
       250,
       100,
       100,
       200,
       200,
       {{99, 99, kQuadrant[0][0]},
        {100, 99, kQuadrant[0][1]},
        {99, 100, kQuadrant[1][0]},
        {199, 199, kQuadrant[1][1]}}},
      {"half the size",
       0,
       0,
       800,
       600,
       400,
       300,
       {{0, 0, kQuadrant[0][0]}, {199, 149, kQuadrant[0][0]}, {200, 150, kQuadrant[1][1]}}},
      {"reaching past the picture",
       750,
       550,
       100,
       100,
       100,
       100,
       {{0, 0, kQuadrant[1][1]}, {49, 49, kQuadrant[1][1]}, {50, 10, 0}, {10, 50, 0}, {99, 99, 0}}},
      // A host with a window on each monitor saves each window's own picture, of the window's
      // size: the whole picture, wherever the window lies on the root.
      {"the window's size, right of the picture's extent as on a second monitor",
       1280,
       0,
       800,
       600,
       800,
       600,
       {{0, 0, kQuadrant[0][0]},
        {799, 0, kQuadrant[0][1]},
        {0, 599, kQuadrant[1][0]},
        {799, 599, kQuadrant[1][1]}}},
      {"the window's size, scaled to half",
       1280,
       300,
       800,
       600,
       400,
       300,
       {{0, 0, kQuadrant[0][0]},
        {399, 0, kQuadrant[0][1]},
        {0, 299, kQuadrant[1][0]},
        {399, 299, kQuadrant[1][1]}}},
  };
  for (const auto& c : cases) {
    const e2e::XWindow host = Host(c.x, c.y, c.width, c.height);
    x11test::X()->SetPixmapProperty(host, kProperty, shot_);
    const int pitch = c.askWidth * 4;
    std::vector<unsigned char> bits(static_cast<size_t>(pitch) * c.askHeight, 0x55);
    ASSERT_TRUE(qrx::x11::ReadHostScreenshot(static_cast<std::uint32_t>(host), bits.data(), pitch,
                                             c.askWidth, c.askHeight))
        << c.name;
    for (const Probe& p : c.probes)
      EXPECT_EQ(Bgra(bits.data(), pitch, p.x, p.y), Opaque(p.rgb))
          << c.name << " at " << p.x << ", " << p.y;
  }
}

TEST_F(HostScreenshot, WindowNamingNoPictureGivesNone) {
  const e2e::XWindow plain = Host(0, 0, 50, 50);
  const e2e::XWindow freed = Host(0, 0, 50, 50);
  // Another size than the picture's, wholly past its extent: none of the picture is its.
  const e2e::XWindow beyond = Host(kShotWidth + 100, 0, 100, 100);
  x11test::X()->SetPixmapProperty(beyond, kProperty, shot_);
  const e2e::XPixmap gone = x11test::X()->CreatePixmap(Screenshot());
  x11test::X()->SetPixmapProperty(freed, kProperty, gone);
  x11test::X()->FreePixmap(gone);
  const struct {
    const char* name;
    std::uint32_t window;
  } cases[] = {
      {"no property", static_cast<std::uint32_t>(plain)},
      {"a pixmap that is gone", static_cast<std::uint32_t>(freed)},
      {"a window wholly past the picture", static_cast<std::uint32_t>(beyond)},
      {"no window", 0},
  };
  std::vector<unsigned char> bits(50 * 50 * 4);
  for (const auto& c : cases)
    EXPECT_FALSE(qrx::x11::ReadHostScreenshot(c.window, bits.data(), 200, 50, 50)) << c.name;
}

// Only XScreenSaver's daemon stores a picture as it starts a saver; it keeps its status on the
// root while it runs, and other hosts that hand over a window in its way do not.
TEST_F(HostScreenshot, ScreenSaverDaemonIsKnownByItsStatusOnTheRoot) {
  e2e::XClient& x = *x11test::X();
  EXPECT_FALSE(qrx::x11::ScreenSaverDaemonRuns()) << "a bare server";
  x.SetIntegerProperty(x.Root(), "_SCREENSAVER_STATUS", {0, 1798723594, 0});
  EXPECT_TRUE(qrx::x11::ScreenSaverDaemonRuns());
  x.SetIntegerProperty(x.Root(), "_SCREENSAVER_STATUS", {});
  EXPECT_FALSE(qrx::x11::ScreenSaverDaemonRuns()) << "the status gone";
}

}  // namespace
