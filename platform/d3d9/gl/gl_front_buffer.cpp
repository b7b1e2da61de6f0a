#include "platform/d3d9/gl/gl_front_buffer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstring>

namespace qrx::gl {

namespace {
FrontBufferSource& Source() {
  static FrontBufferSource source;
  return source;
}
}  // namespace

void SetFrontBufferSource(FrontBufferSource source) { Source() = std::move(source); }

bool ReadFrontBuffer(BYTE* bits, int pitch, int width, int height) {
  if (bits == nullptr || width <= 0 || height <= 0 || pitch < width * 4) return false;
  if (Source()) return Source()(bits, pitch, width, height);
  return GrabPrimaryScreen(bits, pitch, width, height);
}

bool GrabPrimaryScreen(BYTE* bits, int pitch, int width, int height) {
  if (qGuiApp == nullptr || bits == nullptr || width <= 0 || height <= 0 || pitch < width * 4) {
    return false;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  const QPixmap grab = screen->grabWindow(0);
  if (grab.isNull()) return false;
  // ARGB32 is 0xAARRGGBB per pixel, that is B, G, R, A in memory on little-endian machines,
  // as D3DFMT_A8R8G8B8.
  QImage image = grab.toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.width() != width || image.height() != height) return false;
  for (int y = 0; y < height; ++y) {
    const uchar* src = image.constScanLine(y);
    BYTE* dst = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    std::memcpy(dst, src, static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x) dst[x * 4 + 3] = 0xFF;
  }
  return true;
}

}  // namespace qrx::gl
