/*
 * Works out which pixels of a frame a draw can change and gathers them into a few rectangles, so
 * that the rest need not be drawn again. Vertex positions become a box, ScreenBounds projects the
 * box to a pixel rectangle, and DamageRegion::Add collects such rectangles up to a limit.
 * Estimates err towards too large: a box that cannot be bounded counts as the whole screen, and
 * merged rectangles may take in unchanged pixels.
 */
#include "platform/d3d9/gl/gl_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qrx::gl {

// Each vertex must begin with three floats; memcpy reads them at any alignment. On a NaN or
// infinity the scan stops with finite false, and min and max then cover only what was read so far.
VertexBox BoxOfPositions(const unsigned char* data, size_t count, size_t stride) {
  VertexBox box;
  box.finite = true;
  for (size_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, data + i * stride, sizeof p);
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(p[k])) {
        box.finite = false;
        return box;
      }
      if (i == 0 || p[k] < box.min[k]) box.min[k] = p[k];
      if (i == 0 || p[k] > box.max[k]) box.max[k] = p[k];
    }
  }
  return box;
}

// The far edges are exclusive: x ranges 0 to 10 and 10 to 20 share an edge but no pixel, and do
// not intersect.
bool Intersects(const PixelRect& a, const PixelRect& b) {
  return !a.Empty() && !b.Empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle is left out, or its coordinates would stretch the result.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                   std::max(a.y1, b.y1)};
}

// With every corner in front of the eye, the projected corners enclose all that lies in the box.
// At width 640, cx/cw of -1, 0 and 1 gives x = 0, 320 and 640.
PixelRect ScreenBounds(const VertexBox& box, const D3DMATRIX& m, int width, int height) {
  const PixelRect whole{0, 0, width, height};
  if (!box.finite) return whole;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    const double x = (corner & 1) ? box.max[0] : box.min[0];
    const double y = (corner & 2) ? box.max[1] : box.min[1];
    const double z = (corner & 4) ? box.max[2] : box.min[2];
    // Row vector times the matrix, as the device's shader does it.
    const double cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    const double cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    const double cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    // On or behind the eye plane the projection wraps round: nothing can be bounded.
    if (!(cw > 1e-6) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cw))
      return whole;
    const double sx = (cx / cw + 1.0) * 0.5 * width;
    const double sy = (cy / cw + 1.0) * 0.5 * height;
    if (corner == 0 || sx < lo[0]) lo[0] = sx;
    if (corner == 0 || sx > hi[0]) hi[0] = sx;
    if (corner == 0 || sy < lo[1]) lo[1] = sy;
    if (corner == 0 || sy > hi[1]) hi[1] = sy;
  }
  // Far off the screen the doubles leave int's range; the clamp happens first.
  const auto clampTo = [](double v, int limit) {
    return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(limit) + 1.0));
  };
  // One pixel of margin on each side: 10.4 to 20.2 becomes 9 to 22. A box wholly off the left
  // clamps to -1 on both sides, is cut to x0 = 0 and x1 = -1, and so comes out empty.
  PixelRect r{clampTo(std::floor(lo[0]) - 1.0, width), clampTo(std::floor(lo[1]) - 1.0, height),
              clampTo(std::ceil(hi[0]) + 1.0, width), clampTo(std::ceil(hi[1]) + 1.0, height)};
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, width);
  r.y1 = std::min(r.y1, height);
  if (r.Empty()) return PixelRect{};
  return r;
}

DamageRegion::DamageRegion(int rects) : m_limit(std::clamp(rects, 1, kMaxRects)) {}

bool DamageRegion::Touches(const PixelRect& r) const {
  for (int i = 0; i < m_count; ++i)
    if (Intersects(m_rects[i], r)) return true;
  return false;
}

long DamageRegion::Area() const {
  long area = 0;
  for (int i = 0; i < m_count; ++i) area += m_rects[i].Area();
  return area;
}

void DamageRegion::Add(const PixelRect& r) {
  if (r.Empty()) return;
  for (int i = 0; i < m_count; ++i) {
    if (Intersects(m_rects[i], r)) {
      m_rects[i] = Union(m_rects[i], r);
      MergeWhileMeeting(i);
      return;
    }
  }
  // Stored before the limit is checked, so m_rects needs room for one more than m_limit.
  m_rects[m_count++] = r;
  if (m_count <= m_limit) return;
  // One too many: merge the pair whose union costs the fewest extra pixels.
  int bestA = 0, bestB = 1;
  // Negative means no pair yet; real costs cannot be, as the rectangles are disjoint. Two 10x10
  // squares with a gap of 10 between them in a row cost 300 - 200 = 100.
  long bestCost = -1;
  for (int a = 0; a < m_count; ++a) {
    for (int b = a + 1; b < m_count; ++b) {
      const long cost =
          Union(m_rects[a], m_rects[b]).Area() - m_rects[a].Area() - m_rects[b].Area();
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestA = a;
        bestB = b;
      }
    }
  }
  m_rects[bestA] = Union(m_rects[bestA], m_rects[bestB]);
  // The last rectangle fills the gap. bestA is below bestB, so it is never the one moved.
  m_rects[bestB] = m_rects[--m_count];
  MergeWhileMeeting(bestA);
}

void DamageRegion::MergeWhileMeeting(int changed) {
  // A grown rectangle may now meet others; rectangles in a region never overlap, so a pixel is
  // drawn once per frame.
  bool merged = true;
  while (merged) {
    merged = false;
    for (int j = 0; j < m_count; ++j) {
      if (j == changed || !Intersects(m_rects[changed], m_rects[j])) continue;
      m_rects[changed] = Union(m_rects[changed], m_rects[j]);
      m_rects[j] = m_rects[--m_count];
      // The changed rectangle was itself the last and has just moved into slot j, so the index
      // follows it. The scan then starts over, since the larger rectangle may meet ones already
      // passed; each merge removes one, so the loop ends.
      if (changed == m_count) changed = j;
      merged = true;
      break;
    }
  }
}

}  // namespace qrx::gl
