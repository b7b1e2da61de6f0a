#include "platform/x11/monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/x11/display.h"

namespace qrx::x11 {

namespace {

bool HasRandrMonitors(xcb_connection_t* c) {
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

ScreenRect RootRect(xcb_connection_t* c) {
  const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (it.rem == 0) return {};
  return ScreenRect{0, 0, it.data->width_in_pixels, it.data->height_in_pixels};
}

}  // namespace

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  xcb_connection_t* c = Connection();
  if (c == nullptr) return monitors;
  if (HasRandrMonitors(c)) {
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, Root(), 1), nullptr);
    if (reply != nullptr) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        if (m.width == 0 || m.height == 0) continue;
        monitors.push_back(Monitor{ScreenRect{m.x, m.y, m.width, m.height}, m.primary != 0});
      }
      std::free(reply);
    }
  }
  monitors = DistinctMonitors(monitors);
  if (monitors.empty()) {
    const ScreenRect root = RootRect(c);
    if (root.width > 0 && root.height > 0) monitors.push_back(Monitor{root, true});
  }
  return monitors;
}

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
    if (r.x <= 0 && r.y <= 0 && r.x + r.width > 0 && r.y + r.height > 0) return static_cast<int>(i);
  }
  return monitors.empty() ? -1 : 0;
}

std::vector<Monitor> DistinctMonitors(const std::vector<Monitor>& monitors) {
  const auto encloses = [](const ScreenRect& outer, const ScreenRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
  };
  std::vector<Monitor> kept;
  for (const Monitor& m : monitors) {
    bool enclosesAnother = false;
    for (const Monitor& other : monitors)
      enclosesAnother |= other.rect != m.rect && encloses(m.rect, other.rect);
    if (enclosesAnother) continue;
    bool repeat = false;
    for (Monitor& k : kept) {
      if (k.rect != m.rect) continue;
      k.primary |= m.primary;
      repeat = true;
    }
    if (!repeat) kept.push_back(m);
  }
  return kept;
}

}  // namespace qrx::x11
