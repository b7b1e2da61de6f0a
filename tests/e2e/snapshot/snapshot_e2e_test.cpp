// The real qrxlogo drawing single frames with no display: the opening's first frame is the
// desktop picture it was given, a frame without one never shows the screen, a later frame shows
// the clock on the asked background, and bad values are refused with a message and status 2.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

class SnapshotFrame : public ProgramTest {
 protected:
  SnapshotFrame() : ProgramTest({}, ServerKind::kNone) {}

  std::string PathIn(const std::string& name) const { return sandbox_.Home() + "/" + name; }

  // Runs qrxlogo --snapshot args... in the sandbox; with no display unless one is named.
  RunResult Snapshot(std::vector<std::string> args, const std::string& display = "") const {
    args.insert(args.begin(), "--snapshot");
    ProcessOptions o = ConsoleOptions(std::move(args));
    if (!display.empty()) o.env["DISPLAY"] = display;
    return RunProgram(o, kRun);
  }
};

// A desktop with smooth and sharp parts: a diagonal gradient, a white window with a black frame
// one pixel wide, a red disc and a line one pixel wide, so a shift, a blur or a wrong channel
// order shows.
QImage Desktop(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y,
                       qRgb(40 + 160 * x / width, 60 + 150 * y / height, 200 - 120 * x / width));
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(width / 8, height / 8, width / 3, height / 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(220, 30, 30));
  painter.drawEllipse(QPoint(width * 2 / 3, height * 2 / 3), width / 8, width / 8);
  painter.setPen(QColor(20, 240, 20));
  painter.drawLine(0, height - 1, width - 1, 0);
  return picture;
}

struct TDifference {
  double mean = 0;  // over every channel of every pixel, in levels of 255
  int max = 0;
};

TDifference Compare(const QImage& actual, const QImage& expected, QImage* diff) {
  TDifference d;
  *diff = QImage(expected.size(), QImage::Format_RGB32);
  long long sum = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
      const int dr = std::abs(qRed(a) - qRed(e)), dg = std::abs(qGreen(a) - qGreen(e)),
                db = std::abs(qBlue(a) - qBlue(e));
      sum += dr + dg + db;
      d.max = std::max({d.max, dr, dg, db});
      diff->setPixel(x, y,
                     qRgb(std::min(255, dr * 16), std::min(255, dg * 16), std::min(255, db * 16)));
    }
  d.mean = static_cast<double>(sum) / (3.0 * expected.width() * expected.height());
  return d;
}

// The frame equals the picture, within the bound; otherwise both and their difference are
// written in the test's folder, named from stem.
void ExpectThePicture(const QImage& frame, const QImage& expected, const std::string& what,
                      const std::string& stem) {
  QImage diff;
  const TDifference d = Compare(frame, expected, &diff);
  // The bound: 1/255 on average; the texel-centred mapping makes it near 0 in practice.
  // A pixel may stray by a level or two where the lit white material rounds; a shifted or
  // blurred picture would be tens of levels off along every edge.
  const bool good = d.mean <= 1.0 && d.max <= 8;
  if (!good) {
    frame.save(QString::fromStdString(stem + "_actual.png"));
    diff.save(QString::fromStdString(stem + "_diff.png"));
    expected.save(QString::fromStdString(stem + "_expected.png"));
  }
  EXPECT_TRUE(good) << "mean " << d.mean << ", max " << d.max
                    << " (actual, expected and diff written in the test's folder)";
  std::printf("[ measured ] %s: mean absolute error %.4f levels, max %d\n", what.c_str(), d.mean,
              d.max);
}

// The opening starts from the desktop exactly: the start camera makes the backdrop fill the frame
// and the logo is wholly transparent. A picture of another size is first scaled to the frame.
TEST_F(SnapshotFrame, OpeningsFirstFrameIsTheDesktopPicture) {
  const struct {
    const char* name;
    int pictureWidth, pictureHeight;
  } cases[] = {
      {"same size", 160, 120}, {"scaled down", 320, 240}, {"scaled, other shape", 100, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage desktop = Desktop(c.pictureWidth, c.pictureHeight);
    const std::string input = PathIn("desktop.png"), output = PathIn("frame.png");
    ASSERT_TRUE(desktop.save(QString::fromStdString(input)));
    const RunResult r =
        Snapshot({output, "--size", "160x120", "--elapsed", "0", "--desktop", input});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage frame(QString::fromStdString(output));
    ASSERT_EQ(frame.size(), QSize(160, 120));
    const QImage expected =
        desktop.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ExpectThePicture(frame, expected, c.name,
                     std::string("snapshot_golden_") + std::to_string(c.pictureWidth));
  }
}

// With -round the backdrop takes the frame's shape and the projection too, so the opening still
// starts from the desktop exactly, on a wide screen and a narrow one.
TEST_F(SnapshotFrame, RoundOpeningsFirstFrameIsTheDesktopPictureOnAScreenOfAnyShape) {
  const struct { int width, height; } cases[] = {{1920, 1080}, {2560, 1080}, {1280, 1024}};
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    const QImage desktop = Desktop(c.width, c.height);
    const std::string input = PathIn("desktop.png"), output = PathIn("frame.png");
    ASSERT_TRUE(desktop.save(QString::fromStdString(input)));
    const RunResult r =
        Snapshot({output, "--size", size, "--elapsed", "0", "--desktop", input, "--round"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage frame(QString::fromStdString(output));
    ASSERT_EQ(frame.size(), desktop.size());
    ExpectThePicture(frame, desktop, "round " + size, "snapshot_round_" + size);
  }
}

// The box of what differs from the background: the outer ring's, the logo's outermost part.
QRect LogoBox(const QImage& frame) {
  const QRgb background = frame.pixel(0, 0);
  int left = frame.width(), top = frame.height(), right = -1, bottom = -1;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (frame.pixel(x, y) != background) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// On a 16:9 frame the 4:3 projection draws the clock as an oval; -round draws it round.
TEST_F(SnapshotFrame, RoundClockIsRoundOnAWideFrameAndOvalWithoutTheFlag) {
  const struct {
    const char* what;
    std::vector<std::string> flags;
    double lowest, highest;  // the box's width over its height
  } cases[] = {{"-round", {"--round"}, 0.99, 1.01}, {"4:3", {}, 1.30, 1.36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = PathIn("clock.png");
    std::vector<std::string> args = {output,  "--size", "1920x1080", "--elapsed",
                                     "11000", "--time", "10:09:36"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const RunResult r = Snapshot(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QRect box = LogoBox(QImage(QString::fromStdString(output)));
    ASSERT_FALSE(box.isEmpty());
    const double ratio = static_cast<double>(box.width()) / box.height();
    EXPECT_GE(ratio, c.lowest) << box.width() << "x" << box.height();
    EXPECT_LE(ratio, c.highest) << box.width() << "x" << box.height();
    std::printf("[ measured ] %s: the outer ring's box %dx%d, %.4f\n", c.what, box.width(),
                box.height(), ratio);
  }
}

// Without a desktop picture the opening has nothing behind the logo, even with a screen there to
// grab; after the opening the clock stands on the asked background.
TEST_F(SnapshotFrame, FrameWithoutAPictureNeverShowsTheScreen) {
  std::string why;
  PrivateDisplay screen;
  ASSERT_TRUE(screen.Start({160, 120}, &why)) << why;
  screen.X().CreateHostWindow(0, 0, 160, 120, 0x00FF00);  // the whole screen bright green
  screen.X().Sync();

  const std::string opening = PathIn("opening.png"), later = PathIn("later.png");
  RunResult r = Snapshot({opening, "--size", "160x120", "--background", "102030"}, screen.Name());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage first(QString::fromStdString(opening));
  ASSERT_FALSE(first.isNull());
  for (int y = 0; y < first.height(); ++y)
    for (int xx = 0; xx < first.width(); ++xx)
      ASSERT_EQ(first.pixel(xx, y) & 0xFFFFFF, 0x102030u) << xx << "," << y;

  r = Snapshot({later, "--size", "160x120", "--elapsed", "12000", "--time", "10:09:36",
                "--background", "#102030", "--pendulous"},
               screen.Name());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage clock(QString::fromStdString(later));
  ASSERT_EQ(clock.size(), QSize(160, 120));
  EXPECT_EQ(clock.pixel(0, 0) & 0xFFFFFF, 0x102030u);
  int other = 0;
  for (int y = 0; y < clock.height(); ++y)
    for (int xx = 0; xx < clock.width(); ++xx)
      other += (clock.pixel(xx, y) & 0xFFFFFF) != 0x102030u;
  EXPECT_GT(other, 160 * 120 / 10) << "the logo covers a good part of the frame";
}

// Every bad value ends the program at once with a message naming it and status 2, and writes
// nothing.
TEST_F(SnapshotFrame, BadValuesAreRefusedWithAMessageAndStatus2) {
  const std::string out = PathIn("out.png");
  const std::string textFile = PathIn("not-a-picture.png");
  std::ofstream(textFile) << "not a picture\n";
  std::filesystem::create_directories(PathIn("folder.png"));
  const struct {
    std::vector<std::string> args;
    std::string said;  // part of the message
  } cases[] = {
      {{out, "--size", "0x120"}, "\"0x120\""},
      {{out, "--size", "160"}, "\"160\""},
      {{out, "--size", "9000x100"}, "\"9000x100\""},
      {{out, "--size", "-160x120"}, "\"-160x120\""},
      {{out, "--time", "24:00:00"}, "\"24:00:00\""},
      {{out, "--time", "10:09"}, "\"10:09\""},
      {{out, "--time", "10:09:36.5"}, "\"10:09:36.5\""},
      {{out, "--elapsed", "-1"}, "\"-1\""},
      {{out, "--elapsed", "86400001"}, "\"86400001\""},
      {{out, "--elapsed", "1e4"}, "\"1e4\""},
      {{out, "--background", "12345"}, "\"12345\""},
      {{out, "--background", "GG0000"}, "\"GG0000\""},
      {{out, "--size"}, "\"--size\""},
      {{out, "--frames", "3"}, "\"--frames\""},
      {{out, "--desktop", textFile}, textFile},
      {{out, "--desktop", PathIn("missing.png")}, PathIn("missing.png")},
      {{PathIn("no/such/folder/out.png")}, PathIn("no/such/folder/out.png")},
      {{PathIn("folder.png")}, PathIn("folder.png")},
      {{"--size", "160x120"}, "--snapshot"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const RunResult r = Snapshot(c.args);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace e2e
