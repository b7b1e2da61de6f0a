// Paints the root window of an X display with a picture of solid rectangles, as a desktop the
// screen saver will cover. Depends on Xlib (kept out of this header: its macros clash with gtest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct SolidRect {
  int x, y, width, height;
  uint32_t rgb;  // 0xRRGGBB
};

// False when the display cannot be opened.
bool PaintRoot(const std::string& display, int width, int height,
               const std::vector<SolidRect>& rects);

}  // namespace e2e
