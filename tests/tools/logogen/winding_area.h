// The area a set of contours encloses, to check triangulations against.
// Depends on the generator's outline.h.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "outline.h"

namespace logogen {

// The area of the points that the contours wind around a positive number of times, by
// scanlines: each row's covered length is exact, and rows are placed between the corners'
// heights, where that length changes linearly (up to crossings, which the subdivision keeps
// small).
inline double WindingArea(const Shape& shape) {
  std::vector<std::pair<Vec2, Vec2>> edges;
  std::vector<double> heights;
  for (const Contour& c : shape.contours) {
    for (size_t i = 0; i < c.size(); ++i) {
      edges.push_back({c[i], c[(i + 1) % c.size()]});
      heights.push_back(c[i].y);
    }
  }
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  constexpr int kRowsPerBand = 16;
  double area = 0;
  std::vector<std::pair<double, int>> crossings;
  for (size_t band = 0; band + 1 < heights.size(); ++band) {
    const double step = (heights[band + 1] - heights[band]) / kRowsPerBand;
    for (int row = 0; row < kRowsPerBand; ++row) {
      const double y = heights[band] + (row + 0.5) * step;
      crossings.clear();
      for (const auto& [a, b] : edges) {
        if ((a.y < y) == (b.y < y)) continue;
        // Going right, a downward edge of a counter-clockwise contour is where its inside starts.
        crossings.push_back({a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), b.y < a.y ? 1 : -1});
      }
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].second;
        if (winding > 0) area += (crossings[i + 1].first - crossings[i].first) * step;
      }
    }
  }
  return area;
}

}  // namespace logogen
