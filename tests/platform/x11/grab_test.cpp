// Grabs: an area of the root copied exactly, made opaque, and padded with black where it reaches
// past the root (refused when it misses the root); the screen under a window; the primary
// monitor's picture wherever that monitor lies, cropped or padded by a pixel and refused further
// off.
#include "platform/x11/grab.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/x11/x11_fixture.h"

namespace {

using x11test::Bgra;
using x11test::kRootHeight;
using x11test::kRootWidth;
using x11test::Opaque;

constexpr std::uint32_t kLeftColour = 0x102030;
constexpr std::uint32_t kRightColour = 0x405060;
constexpr std::uint32_t kMarker = 0xFF0000;  // (100, 50) to (199, 149)
constexpr std::uint32_t kBlack = Opaque(0x000000);

// The left half of the root in one colour, the right half in another, a red block on the left.
e2e::Image RootPicture() {
  e2e::Image picture{kRootWidth, kRootHeight, {}};
  picture.pixels.resize(static_cast<size_t>(kRootWidth) * kRootHeight);
  for (int y = 0; y < kRootHeight; ++y)
    for (int x = 0; x < kRootWidth; ++x) {
      const bool marker = x >= 100 && x < 200 && y >= 50 && y < 150;
      picture.pixels[static_cast<size_t>(y) * kRootWidth + x] = marker               ? kMarker
                                                                : x < kRootWidth / 2 ? kLeftColour
                                                                                     : kRightColour;
    }
  return picture;
}

class Grab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (x11test::X() != nullptr) x11test::X()->PaintRoot(RootPicture());
  }
  void SetUp() override { REQUIRE_X(); }
  void TearDown() override {
    if (x11test::Server() != nullptr) x11test::Server()->SetMonitors({});
  }
};

TEST_F(Grab, AreaOfTheRootIsCopiedOpaqueAndPaddedWithBlackPastItsEdges) {
  struct Probe {
    int x, y;
    std::uint32_t expected;
  };
  const struct {
    const char* name;
    int x, y, width, height;
    std::vector<Probe> probes;
  } cases[] = {
      {"inside", 90, 40, 20, 20, {{0, 0, Opaque(kLeftColour)}, {15, 15, Opaque(kMarker)}}},
      {"past the bottom right corner",
       kRootWidth - 10,
       kRootHeight - 10,
       20,
       20,
       {{5, 5, Opaque(kRightColour)}, {15, 5, kBlack}, {5, 15, kBlack}, {19, 19, kBlack}}},
      {"before the top left corner",
       -5,
       -5,
       10,
       10,
       {{0, 0, kBlack}, {4, 7, kBlack}, {7, 7, Opaque(kLeftColour)}}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bits(static_cast<size_t>(c.width) * c.height * 4, 0x55);
    ASSERT_TRUE(qrx::x11::GrabArea(x11test::X()->Root(), c.x, c.y, c.width, c.height, bits.data(),
                                   c.width * 4))
        << c.name;
    for (const Probe& p : c.probes)
      EXPECT_EQ(Bgra(bits.data(), c.width * 4, p.x, p.y), p.expected)
          << c.name << " at " << p.x << ", " << p.y;
  }
}

TEST_F(Grab, WholeRootArrivesPixelForPixelIntoPaddedRows) {
  // Rows wider than the picture: the padding between them is left alone.
  const int pitch = kRootWidth * 4 + 16;
  std::vector<unsigned char> bits(static_cast<size_t>(pitch) * kRootHeight, 0x55);
  ASSERT_TRUE(
      qrx::x11::GrabArea(x11test::X()->Root(), 0, 0, kRootWidth, kRootHeight, bits.data(), pitch));
  const e2e::Image picture = RootPicture();
  size_t wrong = 0;
  for (int y = 0; y < kRootHeight; ++y) {
    for (int x = 0; x < kRootWidth; ++x)
      wrong += Bgra(bits.data(), pitch, x, y) != Opaque(picture.At(x, y));
    for (int i = 0; i < 16; ++i)
      wrong += bits[static_cast<size_t>(y) * pitch + kRootWidth * 4 + i] != 0x55;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(Grab, NothingToGrabFails) {
  std::vector<unsigned char> bits(16 * 16 * 4);
  EXPECT_FALSE(qrx::x11::GrabArea(0x1FFFFFF0u, 0, 0, 16, 16, bits.data(), 64))
      << "no such drawable";
  EXPECT_FALSE(qrx::x11::GrabArea(x11test::X()->Root(), 0, 0, 16, 16, nullptr, 64));
  EXPECT_FALSE(qrx::x11::GrabArea(x11test::X()->Root(), 0, 0, 16, 16, bits.data(), 60)) << "pitch";
  EXPECT_FALSE(qrx::x11::GrabArea(x11test::X()->Root(), 0, 0, 0, 16, bits.data(), 64));
  // A black picture would pass for the desktop, and the caller's other source would never run.
  EXPECT_FALSE(
      qrx::x11::GrabArea(x11test::X()->Root(), kRootWidth + 10, 0, 16, 16, bits.data(), 64))
      << "wholly outside";
  EXPECT_FALSE(qrx::x11::GrabArea(x11test::X()->Root(), -16, -16, 16, 16, bits.data(), 64))
      << "touching the corner from outside";
}

// A host's window without a screenshot: the screen under that window, not the primary monitor,
// scaled to the size asked for. The windows here draw nothing (input only), so the screen shows
// the root's picture through them.
TEST_F(Grab, ScreenUnderAWindowWhereverItLies) {
  struct Probe {
    int x, y;
    std::uint32_t expected;
  };
  const struct {
    const char* name;
    int x, y, width, height;  // the window on the root
    int askWidth, askHeight;
    std::vector<Probe> probes;
  } cases[] = {
      {"over the marker's corner",
       90,
       40,
       20,
       20,
       20,
       20,
       {{0, 0, Opaque(kLeftColour)}, {9, 9, Opaque(kLeftColour)}, {10, 10, Opaque(kMarker)}}},
      {"scaled to twice its size",
       90,
       40,
       20,
       20,
       40,
       40,
       {{19, 19, Opaque(kLeftColour)}, {20, 20, Opaque(kMarker)}, {39, 39, Opaque(kMarker)}}},
      {"on the right half, as on a second monitor",
       kRootWidth / 2,
       0,
       kRootWidth / 2,
       kRootHeight,
       kRootWidth / 2,
       kRootHeight,
       {{0, 0, Opaque(kRightColour)}, {kRootWidth / 2 - 1, kRootHeight - 1, Opaque(kRightColour)}}},
      {"past the screen's corner",
       kRootWidth - 10,
       kRootHeight - 10,
       20,
       20,
       20,
       20,
       {{5, 5, Opaque(kRightColour)}, {15, 5, kBlack}, {5, 15, kBlack}}},
  };
  for (const auto& c : cases) {
    const e2e::XWindow window = x11test::X()->CreateInputOnlyWindow(c.x, c.y, c.width, c.height);
    const int pitch = c.askWidth * 4;
    std::vector<unsigned char> bits(static_cast<size_t>(pitch) * c.askHeight, 0x55);
    EXPECT_TRUE(qrx::x11::GrabUnderWindow(static_cast<std::uint32_t>(window), bits.data(), pitch,
                                          c.askWidth, c.askHeight))
        << c.name;
    for (const Probe& p : c.probes)
      EXPECT_EQ(Bgra(bits.data(), pitch, p.x, p.y), p.expected)
          << c.name << " at " << p.x << ", " << p.y;
    x11test::X()->DestroyWindow(window);
  }

  // What a window shows is what the screen shows there.
  const e2e::XWindow painted = x11test::X()->CreateHostWindow(300, 300, 10, 10, 0x00FF00);
  std::vector<unsigned char> bits(10 * 10 * 4);
  ASSERT_TRUE(
      qrx::x11::GrabUnderWindow(static_cast<std::uint32_t>(painted), bits.data(), 40, 10, 10));
  EXPECT_EQ(Bgra(bits.data(), 40, 5, 5), Opaque(0x00FF00));
  x11test::X()->DestroyWindow(painted);

  const e2e::XWindow off = x11test::X()->CreateInputOnlyWindow(kRootWidth + 10, 0, 10, 10);
  EXPECT_FALSE(qrx::x11::GrabUnderWindow(static_cast<std::uint32_t>(off), bits.data(), 40, 10, 10))
      << "wholly off the screen";
  x11test::X()->DestroyWindow(off);
  EXPECT_FALSE(qrx::x11::GrabUnderWindow(static_cast<std::uint32_t>(off), bits.data(), 40, 10, 10))
      << "gone";
}

TEST_F(Grab, PrimaryMonitorIsGrabbedWhereverItLies) {
  const struct {
    const char* name;
    std::vector<std::string> layout;
    int width, height;
    bool ok;
    std::uint32_t first, last;  // top-left pixel, bottom-right pixel
  } cases[] = {
      {"primary on the right",
       {"L 1280x1024+0+0", "*R 1280x1024+1280+0"},
       1280,
       1024,
       true,
       Opaque(kRightColour),
       Opaque(kRightColour)},
      {"primary on the left",
       {"*L 1280x1024+0+0", "R 1280x1024+1280+0"},
       1280,
       1024,
       true,
       Opaque(kLeftColour),
       Opaque(kLeftColour)},
      // The column and row past the monitor are padding, even where another monitor lies.
      {"a pixel more",
       {"*L 1280x1024+0+0", "R 1280x1024+1280+0"},
       1281,
       1025,
       true,
       Opaque(kLeftColour),
       kBlack},
      {"a pixel less",
       {"L 1280x1024+0+0", "*R 1280x1024+1280+0"},
       1279,
       1023,
       true,
       Opaque(kRightColour),
       Opaque(kRightColour)},
      {"two pixels more", {"*L 1280x1024+0+0", "R 1280x1024+1280+0"}, 1282, 1024, false, 0, 0},
      {"a surface made for another screen", {}, 640, 480, false, 0, 0},
  };
  for (const auto& c : cases) {
    std::string why;
    ASSERT_TRUE(x11test::Server()->SetMonitors(c.layout, &why)) << why;
    const int pitch = c.width * 4;
    std::vector<unsigned char> bits(static_cast<size_t>(pitch) * c.height, 0x55);
    ASSERT_EQ(qrx::x11::GrabPrimaryMonitor(bits.data(), pitch, c.width, c.height), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(Bgra(bits.data(), pitch, 0, 0), c.first) << c.name;
    EXPECT_EQ(Bgra(bits.data(), pitch, c.width - 1, c.height - 1), c.last) << c.name;
    EXPECT_EQ(Bgra(bits.data(), pitch, 600, 600), c.first) << c.name;
  }
}

}  // namespace
