/*
 * Builds the test pattern, cuts parts out of pictures and checks whether a shown picture matches a
 * part of the pattern. Pixels are appended row by row. ShowsPatternPart probes sixteen points,
 * reads the expected colours from the pattern and compares them through Near.
 */
#include "tests/support/pictures.h"

#include <cstdio>
#include <cstdlib>

namespace e2e {

Image Pattern(int width, int height) {
  Image picture{width, height, {}};
  picture.pixels.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      // Doubling before the integer division keeps the index at 0 or 1: with width 100, x = 49
      // gives 0, x = 50 gives 1 and x = 99 still gives 1.
      picture.pixels.push_back(frame ? kFrame : kQuadrants[y * 2 / height][x * 2 / width]);
    }
  return picture;
}

Image Crop(const Image& picture, int x, int y, int width, int height) {
  Image part{width, height, {}};
  // A part that reaches outside the picture is not clipped; a default Image comes back instead.
  if (x < 0 || y < 0 || x + width > picture.width || y + height > picture.height) return Image{};
  part.pixels.reserve(static_cast<size_t>(width) * height);
  for (int row = y; row < y + height; ++row)
    for (int col = x; col < x + width; ++col) part.pixels.push_back(picture.At(col, row));
  return part;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Channels are compared one by one and bits 24 and up are ignored. 0xC02020 and 0xB02020 differ
  // by 16 in red, within the default 24.
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

bool ShowsPatternPart(const Image& shown, const Image& pattern, int x, int y,
                      std::string* mismatch) {
  const int w = shown.width, h = shown.height;
  if (w <= 0 || h <= 0) {
    if (mismatch) *mismatch = "no picture";
    return false;
  }
  // Corners, and points a quarter and three quarters across and down.
  const int xs[] = {0, w / 4, 3 * w / 4, w - 1};
  const int ys[] = {0, h / 4, 3 * h / 4, h - 1};
  for (int py : ys)
    for (int px : xs) {
      // Moves the probe into the pattern's coordinates. Outside the pattern black is expected:
      // with x = -10, the probe at px = 0 falls on -10.
      const int sx = x + px, sy = y + py;
      const uint32_t expected = sx >= 0 && sy >= 0 && sx < pattern.width && sy < pattern.height
                                    ? pattern.At(sx, sy)
                                    : 0x000000;
      if (!Near(shown.At(px, py), expected)) {
        if (mismatch) {
          char text[128];
          std::snprintf(text, sizeof text, "at %d, %d: %06X, expected %06X", px, py,
                        shown.At(px, py), expected);
          *mismatch = text;
        }
        return false;
      }
    }
  return true;
}

}  // namespace e2e
