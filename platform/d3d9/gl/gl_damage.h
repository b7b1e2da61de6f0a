// Where a frame differs from the one before it, on the screen: a vertex buffer's box, that box's
// bounds on the screen through a draw's transforms, and the damaged region as a few rectangles.
// Pure arithmetic in GL window coordinates (origin bottom-left); no GL calls. Depends on the
// device types.
#pragma once

#include <cstddef>

#include "platform/d3d9/d3d9types.h"

namespace qrx::gl {

// The positions' box of a vertex buffer; `finite` false when a coordinate is NaN or infinite or
// the layout is unknown, and nothing can be bounded.
struct VertexBox {
  float min[3] = {0.0f, 0.0f, 0.0f};
  float max[3] = {0.0f, 0.0f, 0.0f};
  bool finite = false;
};
// The box of the first three floats of each of the `count` vertices `stride` bytes apart (a
// point at the origin for none).
VertexBox BoxOfPositions(const unsigned char* data, size_t count, size_t stride);

// Pixels [x0, x1) x [y0, y1), bottom-left origin.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  long Area() const { return Empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};
bool Intersects(const PixelRect& a, const PixelRect& b);
PixelRect Union(const PixelRect& a, const PixelRect& b);

// The pixels a draw of points inside `box` can touch, through world x view x projection onto a
// width x height viewport, rounded out by a pixel each side and kept within the viewport (empty
// when the box lies off it). A box that is not finite, or a corner on or behind the eye plane,
// gives the whole viewport.
PixelRect ScreenBounds(const VertexBox& box, const D3DMATRIX& worldViewProjection, int width,
                       int height);

// The damaged part of a frame, at most kMaxRects rectangles: a rectangle that meets another joins
// it, and past the limit the two whose union adds the fewest pixels merge.
class DamageRegion {
 public:
  static constexpr int kMaxRects = 4;

  // `rects` (1..kMaxRects): how many rectangles the region may keep apart.
  explicit DamageRegion(int rects = kMaxRects);

  void Clear() { m_count = 0; }
  void Add(const PixelRect& r);
  int Count() const { return m_count; }
  const PixelRect& operator[](int i) const { return m_rects[i]; }
  bool Touches(const PixelRect& r) const;
  long Area() const;

 private:
  void MergeWhileMeeting(int changed);

  int m_limit;
  int m_count = 0;
  PixelRect m_rects[kMaxRects + 1];
};

}  // namespace qrx::gl
