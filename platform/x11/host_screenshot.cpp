#include "platform/x11/host_screenshot.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/display.h"
#include "platform/x11/grab.h"
#include "platform/x11/windows.h"

namespace qrx::x11 {

namespace {

constexpr char kScreenshotAtom[] = "_SCREENSAVER_SCREENSHOT";

xcb_pixmap_t ScreenshotPixmap(xcb_connection_t* c, xcb_window_t window) {
  // Only if it exists: a server where no host ever named it has no window carrying it.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, sizeof kScreenshotAtom - 1, kScreenshotAtom), nullptr);
  const xcb_atom_t name = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(atom);
  if (name == XCB_ATOM_NONE) return XCB_NONE;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, name, XCB_ATOM_PIXMAP, 0, 1), nullptr);
  xcb_pixmap_t pixmap = XCB_NONE;
  if (property != nullptr && property->type == XCB_ATOM_PIXMAP && property->format == 32 &&
      xcb_get_property_value_length(property) >= 4) {
    std::memcpy(&pixmap, xcb_get_property_value(property), 4);
  }
  std::free(property);
  return pixmap;
}

// Nearest texel by pixel centres: the same size copies pixel for pixel.
void Scale(const unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int pitch,
           int width, int height) {
  for (int y = 0; y < height; ++y) {
    const long long sy = (2LL * y + 1) * srcHeight / (2LL * height);
    const unsigned char* row = src + sy * srcWidth * 4;
    unsigned char* out = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const long long sx = (2LL * x + 1) * srcWidth / (2LL * width);
      std::memcpy(out + x * 4, row + sx * 4, 4);
    }
  }
}

}  // namespace

bool ReadHostScreenshot(std::uint32_t window, unsigned char* bits, int pitch, int width,
                        int height) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == 0 || bits == nullptr || width <= 0 || height <= 0) return false;
  const xcb_pixmap_t pixmap = ScreenshotPixmap(c, window);
  if (pixmap == XCB_NONE) return false;

  ScreenRect host;
  if (!WindowRootRect(window, &host)) return false;
  if (host.width == width && host.height == height)
    return GrabArea(pixmap, host.x, host.y, width, height, bits, pitch);
  std::vector<unsigned char> part(static_cast<size_t>(host.width) * host.height * 4);
  if (!GrabArea(pixmap, host.x, host.y, host.width, host.height, part.data(), host.width * 4))
    return false;
  Scale(part.data(), host.width, host.height, bits, pitch, width, height);
  return true;
}

}  // namespace qrx::x11
