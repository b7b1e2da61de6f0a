// A screen that grows while the saver runs, as when a laptop is docked or a monitor switched on:
// the saver's window follows the primary monitor, keeps a sharp picture at its new size, the new
// monitor gets its cover, and input there ends the saver.
#include <algorithm>
#include <string>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

constexpr int kHalfW = 1920;
constexpr int kH = 1080;
// The desktop before the saver starts, dark so that only the readout's text is white.
constexpr uint32_t kDesktop = 0x204060;

// The frame-rate readout's white text in the lower-left corner: the columns it reaches, counted
// from the left edge (0 when there is none). Its glyphs are drawn at a size in pixels, so a frame
// stretched over a wider window shows them wider.
int ReadoutWidth(XClient& x) {
  constexpr int kW = 600, kRows = 160;
  const Image corner = x.Grab(0, 0, kH - kRows, kW, kRows);
  int width = 0;
  for (int py = 0; py < corner.height; ++py)
    for (int px = 0; px < corner.width; ++px) {
      const uint32_t c = corner.At(px, py);
      if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200)
        width = std::max(width, px + 1);
    }
  return width;
}

class GrowingScreen : public ProgramTest {
 protected:
  GrowingScreen() : ProgramTest({2 * kHalfW, kH}, ServerKind::kTestXvfb) {}

  // The strip of the screen left of x shows the colour, top to bottom.
  bool EdgeShows(int x, uint32_t rgb) {
    constexpr int kStrip = 100;
    return x_->Grab(0, x - kStrip, 0, kStrip, kH).Count(rgb) == size_t(kStrip) * kH;
  }

  // The readout's widest over a while of frames.
  int WidestReadout() {
    int widest = 0;
    WaitFor(
        [&] {
          widest = std::max(widest, ReadoutWidth(*x_));
          return false;
        },
        Stretched(1500), milliseconds(100));
    return widest;
  }

  // The program's viewable window at exactly this place and size.
  bool HasWindow(const ChildProcess& p, int x, int y, int width, int height) {
    for (const WindowInfo& w : x_->WindowsOfPid(p.Pid()))
      if (w.viewable && w.x == x && w.y == y && w.width == width && w.height == height) return true;
    return false;
  }
};

TEST_F(GrowingScreen, NewMonitorIsCoveredAndInputThereEndsTheSaver) {
  std::string why;
  ASSERT_TRUE(Server().SetScreenSize(kHalfW, kH, &why)) << why;
  StoreOptions("EndWithEffect=0\n");
  x_->PaintRoot(Image{1, 1, {kDesktop}});
  x_->MoveTo(900, 500);
  // The clocks stand still at the opening's start: every frame shows the desktop's picture over
  // the whole window, and the readout over it; nothing else is white.
  ProcessOptions o = AtTheOpeningsStart(Options({"/s", "-fps"}));
  auto p = StartWith(o);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor([&] { return HasWindow(*p, 0, 0, kHalfW, kH); }, kStart)) << p->Stderr();
  int readout = 0;
  ASSERT_TRUE(WaitFor([&] { return (readout = ReadoutWidth(*x_)) > 0; }, kStart))
      << "no frame-rate readout";

  // Grown, with no monitors listed: the whole screen is the one monitor, and the window covers it
  // with frames of its own size, the readout as wide as before.
  ASSERT_TRUE(Server().SetScreenSize(2 * kHalfW, kH, &why)) << why;
  EXPECT_TRUE(WaitFor([&] { return HasWindow(*p, 0, 0, 2 * kHalfW, kH); }, kWindow))
      << "the window did not grow with the screen";
  EXPECT_TRUE(WaitFor([&] { return EdgeShows(2 * kHalfW, kDesktop); }, kRepaint))
      << "no frame reaches the new half";
  EXPECT_LT(WidestReadout(), readout * 5 / 4) << "a stretched frame; " << readout << " before";
  KeepPicture(x_->Grab(), "growing-screen-one-wide-monitor");

  // Two monitors: the window goes back to the primary, the new one is covered in the background
  // colour. None of this is input.
  ASSERT_TRUE(Server().SetMonitors({"*L 1920x1080+0+0", "R 1920x1080+1920+0"}, &why)) << why;
  EXPECT_TRUE(WaitFor(
      [&] {
        return HasWindow(*p, 0, 0, kHalfW, kH) && HasWindow(*p, kHalfW, 0, kHalfW, kH) &&
               x_->Grab(0, kHalfW, 0, kHalfW, kH).Count(kDefaultGrey) == size_t(kHalfW) * kH;
      },
      kWindow))
      << "the saver's window and the new monitor's cover";
  EXPECT_LT(WidestReadout(), readout * 5 / 4) << "a stretched frame; " << readout << " before";
  KeepPicture(x_->Grab(), "growing-screen-two-monitors");
  EXPECT_FALSE(p->WaitExit(kQuiet)) << "ended without input: " << p->Status();

  x_->MoveTo(kHalfW + 600, 500);
  ASSERT_TRUE(p->WaitExit(kEndLimit)) << "a move onto the new monitor did not end the saver";
  EXPECT_EQ(p->Status(), "exit 0") << p->Stderr();
}

// The primary mark moves to the other monitor (a person choosing another primary): the saver's
// window goes with it and the monitor it left is covered. The pointer has not moved, so nothing
// ends until it does.
TEST_F(GrowingScreen, PrimaryMovingToTheOtherMonitorTakesTheWindowAlong) {
  std::string why;
  ASSERT_TRUE(Server().SetMonitors({"*L 1920x1080+0+0", "R 1920x1080+1920+0"}, &why)) << why;
  StoreOptions("EndWithEffect=0\n");
  x_->MoveTo(900, 500);
  auto p = StartWith(Options({"/s"}));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor(
      [&] { return HasWindow(*p, 0, 0, kHalfW, kH) && HasWindow(*p, kHalfW, 0, kHalfW, kH); },
      kStart))
      << p->Stderr();
  x_->MoveTo(900, 500);  // the pointer's place, as the windows appear under it
  EXPECT_FALSE(p->WaitExit(kQuiet)) << p->Status();

  ASSERT_TRUE(Server().SetMonitors({"L 1920x1080+0+0", "*R 1920x1080+1920+0"}, &why)) << why;
  // The saver's window is the one that draws: the background where the logo is not.
  EXPECT_TRUE(WaitFor(
      [&] {
        return HasWindow(*p, kHalfW, 0, kHalfW, kH) && HasWindow(*p, 0, 0, kHalfW, kH) &&
               x_->Grab(0, 0, 0, kHalfW, kH).Count(kDefaultGrey) == size_t(kHalfW) * kH &&
               x_->Grab(0, kHalfW, 0, kHalfW, kH).Count(kDefaultGrey) < size_t(kHalfW) * kH;
      },
      kWindow))
      << "the window did not move to the new primary";
  KeepPicture(x_->Grab(), "primary-moved-right");
  EXPECT_FALSE(p->WaitExit(kQuiet)) << "ended without input: " << p->Status();

  x_->MoveBy(1, 0);
  ASSERT_TRUE(p->WaitExit(kEndLimit)) << "a one-pixel move did not end the saver";
  EXPECT_EQ(p->Status(), "exit 0") << p->Stderr();
}

}  // namespace
}  // namespace e2e
