// Known pictures for the tests and ways to look for them on screen: a pattern with a
// frame one pixel wide (so a lost edge row or column shows) and colours compared with a
// tolerance. Depends on the rest of the test support library.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/xclient.h"

namespace e2e {

// Four quadrants in their own colours inside a one-pixel frame of kFrame.
constexpr uint32_t kFrame = 0xFFFF00;
constexpr uint32_t kQuadrants[2][2] = {{0xC02020, 0x20C020}, {0x2020C0, 0xC020C0}};
Image Pattern(int width, int height);

// The part of the picture at (x, y), width x height (inside it).
Image Crop(const Image& picture, int x, int y, int width, int height);

// Each channel within tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance = 24);

// Whether the window's picture shows the pattern's part at (x, y) of the pattern: every probe (the
// four corner pixels, the middle of each quadrant piece) within tolerance.
bool ShowsPatternPart(const Image& shown, const Image& pattern, int x, int y,
                      std::string* mismatch = nullptr);

}  // namespace e2e
