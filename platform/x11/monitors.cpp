/*
 * Lists the monitors RandR reports on the root and decides which of them count and which is the
 * primary. Monitors() asks the server afresh on each call, passes the raw list through
 * DistinctMonitors and falls back to the root's own rectangle when nothing is left; PrimaryMonitor
 * runs that query and lets PrimaryIndex choose. The rectangle arithmetic below needs no connection
 * and takes right and bottom edges as exclusive, so monitors side by side do not overlap.
 */
#include "platform/x11/monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/display.h"

namespace qrx::x11 {

namespace {

// The monitor requests exist from RandR 1.5 on, so both the extension and the version the server
// agrees to are checked before Monitors() sends one.
bool HasRandrMonitors(xcb_connection_t* c) {
  // This reply belongs to the connection's cache and must not be freed, unlike the version reply
  // below.
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  if (ext == nullptr || !ext->present) return false;
  xcb_randr_query_version_reply_t* version =
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
  const bool ok =
      version != nullptr &&
      (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5));
  std::free(version);
  return ok;
}

// The root's size now: RandR can change it after the connection's set-up data was written.
ScreenRect RootRect(xcb_connection_t* c) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, Root()), nullptr);
  // The empty rectangle of a failed request is one that Monitors() does not add.
  if (geometry == nullptr) return {};
  const ScreenRect root{0, 0, geometry->width, geometry->height};
  std::free(geometry);
  return root;
}

// Shared edges count as enclosed, and equal rectangles enclose each other; DistinctMonitors
// therefore rules out equality before it asks.
bool Encloses(const ScreenRect& outer, const ScreenRect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// The point comes in doubled coordinates so that a cell's centre stays a whole number: a cell from
// 0 to 5 has its centre at 2.5, passed as 5.
bool Contains(const ScreenRect& r, long long twiceX, long long twiceY) {
  return 2LL * r.x <= twiceX && twiceX < 2LL * (r.x + r.width) && 2LL * r.y <= twiceY &&
         twiceY < 2LL * (r.y + r.height);
}

// Whether the parts cover the whole area: every cell of the grid their edges cut the area into
// lies in one of them (tested at its centre, in half pixels).
bool CoveredBy(const ScreenRect& area, const std::vector<ScreenRect>& parts) {
  if (parts.empty()) return false;
  // The area's own edges join the grid so that a strip no part reaches still becomes a cell. For
  // an area 100 wide with one part over 0 to 50, xs sorts to 0, 0, 50, 100; the cell 50 to 100 has
  // the doubled centre 150, outside the part's 0 to 100, so the answer is false.
  std::vector<int> xs{area.x, area.x + area.width}, ys{area.y, area.y + area.height};
  for (const ScreenRect& p : parts) {
    xs.insert(xs.end(), {p.x, p.x + p.width});
    ys.insert(ys.end(), {p.y, p.y + p.height});
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    // Equal neighbours are an edge shared by several rectangles and make no cell; cells beyond the
    // area need no cover.
    if (xs[i] == xs[i + 1] || xs[i] < area.x || xs[i + 1] > area.x + area.width) continue;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (ys[j] == ys[j + 1] || ys[j] < area.y || ys[j + 1] > area.y + area.height) continue;
      // Starting from 0LL makes the sum 64-bit, so adding two edges cannot overflow int.
      const long long cx = 0LL + xs[i] + xs[i + 1], cy = 0LL + ys[j] + ys[j + 1];
      if (std::none_of(parts.begin(), parts.end(),
                       [&](const ScreenRect& p) { return Contains(p, cx, cy); }))
        return false;
    }
  }
  return true;
}

}  // namespace

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  xcb_connection_t* c = Connection();
  if (c == nullptr) return monitors;
  if (HasRandrMonitors(c)) {
    // The last argument, 1, asks for active monitors only.
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, Root(), 1), nullptr);
    if (reply != nullptr) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        // The entry lies inside the reply, so its values are copied out before the reply is freed.
        const xcb_randr_monitor_info_t& m = *it.data;
        if (m.width == 0 || m.height == 0) continue;
        monitors.push_back(Monitor{ScreenRect{m.x, m.y, m.width, m.height}, m.primary != 0});
      }
      std::free(reply);
    }
  }
  monitors = DistinctMonitors(monitors);
  if (monitors.empty()) {
    // Reached alike when RandR is too old, when its request failed and when it listed nothing
    // usable.
    const ScreenRect root = RootRect(c);
    if (root.width > 0 && root.height > 0) monitors.push_back(Monitor{root, true});
  }
  return monitors;
}

// On false the caller's rectangle is left untouched.
bool PrimaryMonitor(ScreenRect* rect) {
  const std::vector<Monitor> monitors = Monitors();
  const int index = PrimaryIndex(monitors);
  if (index < 0) return false;
  *rect = monitors[static_cast<size_t>(index)].rect;
  return true;
}

int PrimaryIndex(const std::vector<Monitor>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i)
    if (monitors[i].primary) return static_cast<int>(i);
  for (size_t i = 0; i < monitors.size(); ++i) {
    const ScreenRect& r = monitors[i].rect;
    // The far edges are exclusive: a monitor at x = -1920, 1920 wide, ends at 0 and does not hold
    // the origin, while its neighbour at 0 does.
    if (r.x <= 0 && r.y <= 0 && r.x + r.width > 0 && r.y + r.height > 0) return static_cast<int>(i);
  }
  return monitors.empty() ? -1 : 0;
}

// Works in two passes: repeats are merged first, then each rectangle is weighed against the
// others. A 3840x1080 monitor split into halves at x = 0 and x = 1920 is dropped unless it is the
// primary, and both halves stay.
std::vector<Monitor> DistinctMonitors(const std::vector<Monitor>& monitors) {
  std::vector<Monitor> unique;
  for (const Monitor& m : monitors) {
    const auto same = std::find_if(unique.begin(), unique.end(),
                                   [&](const Monitor& u) { return u.rect == m.rect; });
    if (same != unique.end())
      same->primary |= m.primary;
    else
      unique.push_back(m);
  }
  std::vector<Monitor> kept;
  for (const Monitor& m : unique) {
    std::vector<ScreenRect> inside;
    // Compared with the whole merged list, not with those kept so far, so the server's order does
    // not affect what is dropped.
    for (const Monitor& other : unique)
      if (other.rect != m.rect && Encloses(m.rect, other.rect)) inside.push_back(other.rect);
    if (m.primary || !CoveredBy(m.rect, inside)) kept.push_back(m);
  }
  return kept;
}

// For an area of 100x100 at the origin and a hole of 50x40 at (20, 30), the overlap runs from (20,
// 30) to (70, 70). The parts are 100x30 above, 100x30 below, 20x40 to the left and 30x40 to the
// right, which do not overlap one another.
std::vector<ScreenRect> AreaOutside(const ScreenRect& area, const ScreenRect& hole) {
  const int left = std::max(area.x, hole.x), top = std::max(area.y, hole.y);
  const int right = std::min(area.x + area.width, hole.x + hole.width);
  const int bottom = std::min(area.y + area.height, hole.y + hole.height);
  // Rectangles that merely touch have no overlap, so the area comes back whole.
  if (left >= right || top >= bottom) return {area};
  std::vector<ScreenRect> parts;
  const auto add = [&](int x, int y, int width, int height) {
    // Where the hole reaches an edge of the area the strip there has no size and is left out.
    if (width > 0 && height > 0) parts.push_back(ScreenRect{x, y, width, height});
  };
  add(area.x, area.y, area.width, top - area.y);
  add(area.x, bottom, area.width, area.y + area.height - bottom);
  add(area.x, top, left - area.x, bottom - top);
  add(right, top, area.x + area.width - right, bottom - top);
  return parts;
}

}  // namespace qrx::x11
