#include "platform/d3d9/gl/gl_front_buffer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstring>

#include "platform/x11/display.h"
#include "platform/x11/grab.h"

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

}  // namespace qrx::d3d9
