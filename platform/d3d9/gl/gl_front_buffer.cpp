#include "platform/d3d9/gl/gl_front_buffer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstring>

#include "platform/x11/display.h"
#include "platform/x11/grab.h"
#include "platform/x11/host_screenshot.h"

namespace qrx::gl {

namespace {

d3d9::FrontBufferSource& Source() {
  static d3d9::FrontBufferSource source;
  return source;
}

// Where Qt does not run on X11 the toolkit grabs the screen, at its exact size only.
bool GrabThroughToolkit(BYTE* bits, int pitch, int width, int height) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  QImage image = screen->grabWindow(0).toImage();
  if (image.width() != width || image.height() != height) return false;
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image.convertTo(QImage::Format_ARGB32);
  // (A)RGB32 is 0xAARRGGBB per pixel, that is B, G, R, A in memory on little-endian machines,
  // as D3DFMT_A8R8G8B8.
  for (int y = 0; y < height; ++y) {
    const uchar* src = image.constScanLine(y);
    BYTE* dst = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    std::memcpy(dst, src, static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x) dst[x * 4 + 3] = 0xFF;
  }
  return true;
}

}  // namespace

bool ReadFrontBuffer(BYTE* bits, int pitch, int width, int height) {
  if (bits == nullptr || width <= 0 || height <= 0 || pitch < width * 4) return false;
  if (Source()) return Source()(bits, pitch, width, height);
  return GrabPrimaryScreen(bits, pitch, width, height);
}

bool GrabPrimaryScreen(BYTE* bits, int pitch, int width, int height) {
  if (qGuiApp == nullptr || bits == nullptr || width <= 0 || height <= 0 || pitch < width * 4) {
    return false;
  }
  if (x11::Connection() != nullptr) return x11::GrabPrimaryMonitor(bits, pitch, width, height);
  return GrabThroughToolkit(bits, pitch, width, height);
}

}  // namespace qrx::gl

namespace qrx::d3d9 {

void SetFrontBufferSource(FrontBufferSource source) { gl::Source() = std::move(source); }

void UseHostScreenshot(unsigned long hostWindowId, bool waitForIt) {
  // About a second: XScreenSaver's daemon stores its picture as it starts the saver, and the
  // screen under its window is blank by then. Other daemons store none, so none is waited for.
  constexpr int kWaitMs = 1000;
  SetFrontBufferSource([hostWindowId, waitForIt](BYTE* bits, int pitch, int width, int height) {
    const auto host = static_cast<std::uint32_t>(hostWindowId);
    return x11::ReadHostScreenshot(host, bits, pitch, width, height) ||
           (waitForIt && x11::ScreenSaverDaemonRuns() &&
            x11::WaitForHostScreenshot(host, kWaitMs) &&
            x11::ReadHostScreenshot(host, bits, pitch, width, height)) ||
           x11::GrabUnderWindow(host, bits, pitch, width, height);
  });
}

}  // namespace qrx::d3d9
