// Screen grab: the primary screen copied into a system-memory picture (what the opening's
// desktop capture asks of the platform), on a private Xvfb at 1920x1080. Reports figures; fails
// only when the grab cannot run at all.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d9/gl/gl_front_buffer.h"
#include "tests/support/xvfb.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double GrabMs(std::vector<BYTE>& bits, bool* ok) {
  const auto start = Clock::now();
  *ok = qrx::gl::GrabPrimaryScreen(bits.data(), kWidth * 4, kWidth, kHeight);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::string why;
  auto server = e2e::XvfbServer::Start(kWidth, kHeight, &why);
  if (!server) {
    std::fprintf(stderr, "capture_bench: needs Xvfb: %s\n", why.c_str());
    return 1;
  }
  setenv("DISPLAY", server->DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);

  std::vector<BYTE> bits(static_cast<size_t>(kWidth) * kHeight * 4);
  bool ok = false;
  const double first = GrabMs(bits, &ok);
  if (!ok) {
    std::fprintf(stderr, "capture_bench: the grab failed\n");
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    ms.push_back(GrabMs(bits, &ok));
    if (!ok) {
      std::fprintf(stderr, "capture_bench: the grab failed\n");
      return 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "grab of the primary screen at %dx%d: first %.1f ms; then %d runs: median %.1f ms, "
      "min %.1f ms, max %.1f ms\n",
      kWidth, kHeight, first, runs, ms[ms.size() / 2], ms.front(), ms.back());
  return 0;
}
