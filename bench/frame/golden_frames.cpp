// The saver's frames at fixed moments of the opening and the running clock, drawn as the saver
// lives through them (one frame every 16 ms of clock time from the opening's start, the logo
// swinging, the rings' spin at the full minute), saved as PNG files; and two such sets compared
// pixel for pixel. A change to the device or the scene is held to the frames before it:
//
//   golden_frames [--window] DIR         frames at 0, 3, 7 and 11 s into DIR (frame_0000.png ...)
//   golden_frames --compare OLD NEW      how many pixels differ in each, where, and by how much;
//                                        the differing pixels of each pair into NEW/diff_*.png
//
// Offscreen (EGL) at 1920x1080 by default; --window draws into a window on $DISPLAY (it must be
// 1920x1080 and show nothing else) and reads each frame back from the screen. Exit status 0 when
// every frame was written, or every pair is equal.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Saver/BackBufferImage.h"
#include "Saver/MyScript.h"
#include "Saver/Snapshot.h"
#include "bench_scene.h"
#include "platform/d3d9/front_buffer.h"
#include "platform/framework/systime.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr DWORD kMoments[] = {0, 3000, 7000, 11000};
constexpr DWORD kStep = 16;

std::string FrameName(const std::string& dir, DWORD ms) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%05u.png", static_cast<unsigned>(ms));
  return dir + name;
}

int Draw(BenchTarget target, const std::string& dir, char* program) {
  BenchScene bench(target, kWidth, kHeight, program);
  if (!bench.Ready()) return 1;
  CScene& scene = bench.Scene();
  scene.m_bPendulous = TRUE;
  // The desktop is in the backdrop now; later reads see the screen.
  qrx::d3d9::SetFrontBufferSource({});
  DWORD now = 0;
  int status = 0;
  for (DWORD moment : kMoments) {
    while (now < moment) {
      scene.Render();
      AdvanceFakeClock(kStep);
      now += kStep;
    }
    const QImage frame = bench.OnWindow()
                             ? (scene.Render(), ReadFrontBuffer(scene.m_pDevice, kWidth, kHeight))
                             : (scene.Render(), ReadBackBuffer(scene.m_pDevice, kWidth, kHeight));
    AdvanceFakeClock(kStep);
    now += kStep;
    const std::string path = FrameName(dir, moment);
    if (frame.isNull() || !frame.save(QString::fromStdString(path))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      status = 1;
    } else {
      std::printf("%s\n", path.c_str());
    }
  }
  return status;
}

int Compare(const std::string& a, const std::string& b) {
  int status = 0;
  for (DWORD moment : kMoments) {
    const QImage x(QString::fromStdString(FrameName(a, moment)));
    const QImage y(QString::fromStdString(FrameName(b, moment)));
    if (x.isNull() || y.isNull() || x.size() != y.size()) {
      std::printf("%5u ms: missing or of other sizes\n", static_cast<unsigned>(moment));
      status = 1;
      continue;
    }
    QImage diff(x.size(), QImage::Format_RGB32);
    diff.fill(Qt::black);
    long differ = 0;
    int worst = 0, left = x.width(), top = x.height(), right = -1, bottom = -1;
    for (int row = 0; row < x.height(); ++row) {
      for (int col = 0; col < x.width(); ++col) {
        const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
        if ((p & 0xFFFFFF) == (q & 0xFFFFFF)) continue;
        ++differ;
        diff.setPixel(col, row, 0xFFFFFF);
        worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
        left = std::min(left, col);
        right = std::max(right, col);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    }
    if (differ == 0) {
      std::printf("%5u ms: equal\n", static_cast<unsigned>(moment));
    } else {
      std::printf("%5u ms: %ld pixels differ, within (%d,%d)-(%d,%d), by up to %d levels\n",
                  static_cast<unsigned>(moment), differ, left, top, right, bottom, worst);
      status = 1;
      char name[32];
      std::snprintf(name, sizeof name, "/diff_%05u.png", static_cast<unsigned>(moment));
      diff.save(QString::fromStdString(b + name));
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--compare") return Compare(argv[2], argv[3]);
  const BenchTarget target = TakeTarget(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: golden_frames [--window] DIR | --compare DIR_A DIR_B\n");
    return 2;
  }
  return Draw(target, argv[1], argv[0]);
}
