/*
 * Runs GLU's tessellator over a shape and collects what it calls back into index triples.
 * Triangulate numbers the corners and feeds in the contours; GLU answers through OnVertex, which
 * appends a point number, and OnCombine, which adds a point where edges meet. A TessState passed
 * as polygon data ties the callbacks to the result. Points are kept as mixes of corners and not as
 * positions, so a caller can apply them to its own data for each corner.
 */
#include "triangulate.h"

#include <GL/glu.h>

#include <deque>

namespace logogen {

namespace {

struct TessState {
  Triangulation* out = nullptr;
  std::deque<int> ids;  // stable storage for the point numbers handed to GLU
  bool failed = false;
};

void OnBegin(GLenum, void*) {}
void OnEdgeFlag(GLboolean, void*) {}  // its presence makes GLU emit plain triangles
void OnEnd(void*) {}

void OnVertex(void* vertexData, void* user) {
  auto* s = static_cast<TessState*>(user);
  s->out->triangles.push_back(*static_cast<int*>(vertexData));
}

void OnCombine(GLdouble[3], void* data[4], GLfloat weight[4], void** outData, void* user) {
  auto* s = static_cast<TessState*>(user);
  // Flatten mixes of mixes down to the shape's own corners (at most four kept).
  TessPoint mixed;
  int used = 0;
  for (int i = 0; i < 4; ++i) {
    // GLU leaves the unused entries null with weight 0 when fewer than four vertices take part.
    if (!data[i] || weight[i] == 0) continue;
    const TessPoint& src = s->out->points[*static_cast<int*>(data[i])];
    for (int k = 0; k < 4; ++k) {
      if (src.weight[k] == 0) continue;
      // Weights multiply through: half of a point that is itself half corner 2 adds 0.25 to corner
      // 2. A corner reached by several ways gathers its shares in one slot.
      const double w = src.weight[k] * weight[i];
      int slot = 0;
      while (slot < used && mixed.corner[slot] != src.corner[k]) ++slot;
      if (slot == used) {
        if (used == 4) continue;
        mixed.corner[used] = src.corner[k];
        // A new TessPoint has weight 1 in slot 0, which must be cleared before shares are added.
        mixed.weight[used] = 0;
        ++used;
      }
      mixed.weight[slot] += w;
    }
  }
  for (int k = used; k < 4; ++k) mixed.weight[k] = 0;
  s->out->points.push_back(mixed);
  // Growing a deque at its end leaves its elements in place, so the pointers GLU already holds
  // stay valid. A vector could move them.
  s->ids.push_back(static_cast<int>(s->out->points.size() - 1));
  *outData = &s->ids.back();
}

void OnError(GLenum, void* user) { static_cast<TessState*>(user)->failed = true; }

using Callback = _GLUfuncptr;

}  // namespace

bool Triangulate(const Shape& shape, Triangulation& out) {
  out = {};
  GLUtesselator* tess = gluNewTess();
  if (!tess) return false;
  TessState state;
  state.out = &out;
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(OnBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(OnEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(OnVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(OnEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(OnCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(OnError));
  // Relies on the directions NormalizeShape sets: an outer contour winds +1, and a clockwise hole
  // inside it brings that back to 0, which stays empty.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
  // Fixes the side the winding is judged from, so that counter-clockwise in x and y counts as
  // positive.
  gluTessNormal(tess, 0, 0, 1);

  std::vector<GLdouble> coords;
  size_t total = 0;
  for (const Contour& c : shape.contours) total += c.size();
  // Reserved in full because GLU is given pointers into this vector until the polygon ends; a
  // reallocation in between would leave them dangling.
  coords.reserve(total * 3);
  int corner = 0;
  for (const Contour& c : shape.contours) {
    for (size_t i = 0; i < c.size(); ++i) {
      TessPoint tp;
      tp.corner[0] = corner++;
      out.points.push_back(tp);
      state.ids.push_back(static_cast<int>(out.points.size() - 1));
    }
  }
  gluTessBeginPolygon(tess, &state);
  size_t id = 0;
  for (const Contour& c : shape.contours) {
    gluTessBeginContour(tess);
    for (Vec2 p : c) {
      coords.push_back(p.x);
      coords.push_back(p.y);
      coords.push_back(0);
      gluTessVertex(tess, &coords[coords.size() - 3], &state.ids[id++]);
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  // Errors arrive through OnError during the calls above, so the flag means something only now.
  return !state.failed && out.triangles.size() % 3 == 0;
}

}  // namespace logogen
