/*
 * Asks the X server for a screen's framebuffer configurations and turns the attribute pairs of the
 * reply into trait records. GLX names each visual only by its id, so a second step looks the ids
 * up in the connection's set-up data for depth and class. Without a connection, GLX or a reply the
 * list is empty.
 */
#include "platform/d3d9/gl/glx_configs.h"

#include <xcb/glx.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace qrx::gl {

namespace {

// Screens form a list that can only be walked; an index past its end, or a negative one, gives
// null.
const xcb_screen_t* ScreenAt(xcb_connection_t* c, int index) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i)
    if (i == index) return it.data;
  return nullptr;
}

}  // namespace

void AddVisualTraits(xcb_connection_t* c, int screenIndex, std::span<GlxConfigTraits> configs) {
  const xcb_screen_t* screen = c != nullptr ? ScreenAt(c, screenIndex) : nullptr;
  if (screen == nullptr) return;
  struct Visual {
    std::uint32_t id;
    int depth;
    bool trueColor;
  };
  std::vector<Visual> visuals;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
      visuals.push_back(
          {v.data->visual_id, d.data->depth, v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR});
  }
  auto byId = [](const Visual& a, const Visual& b) { return a.id < b.id; };
  // Sorted by id once, so each configuration below needs only a binary search.
  std::sort(visuals.begin(), visuals.end(), byId);
  for (GlxConfigTraits& t : configs) {
    const auto v =
        std::lower_bound(visuals.begin(), visuals.end(), Visual{t.visual, 0, false}, byId);
    // The search gives the first id not below the wanted one, which may be another visual. Without
    // an exact match the traits keep their values.
    if (v != visuals.end() && v->id == t.visual) {
      t.visualDepth = v->depth;
      t.trueColor = v->trueColor;
    }
  }
}

std::vector<GlxConfigTraits> ServerGlxConfigs(xcb_connection_t* c, int screen) {
  std::vector<GlxConfigTraits> configs;
  // This reply belongs to xcb's cache and must not be freed, unlike the one below.
  const xcb_query_extension_reply_t* glx =
      c != nullptr ? xcb_get_extension_data(c, &xcb_glx_id) : nullptr;
  if (glx == nullptr || !glx->present || screen < 0) return configs;
  xcb_glx_get_fb_configs_reply_t* reply = xcb_glx_get_fb_configs_reply(
      c, xcb_glx_get_fb_configs(c, static_cast<std::uint32_t>(screen)), nullptr);
  if (reply == nullptr) return configs;
  const std::uint32_t* list = xcb_glx_get_fb_configs_property_list(reply);
  const auto length =
      static_cast<std::uint64_t>(xcb_glx_get_fb_configs_property_list_length(reply));
  // Each property takes two words, its name and its value: with 20 properties a configuration
  // spans 40 words and the third starts at word 80.
  const std::uint64_t perConfig = 2 * std::uint64_t{reply->num_properties};
  // The second test stops at the last configuration that fits whole in the list, whatever count
  // the reply announces.
  for (std::uint64_t i = 0; i < reply->num_FB_configs && (i + 1) * perConfig <= length; ++i) {
    GlxConfigTraits t;
    const std::uint32_t* pairs = list + i * perConfig;
    for (std::uint64_t k = 0; k < perConfig; k += 2)
      SetGlxTrait(&t, static_cast<int>(pairs[k]), static_cast<int>(pairs[k + 1]));
    configs.push_back(t);
  }
  // The list points into the reply, so this has to wait until the pairs are read.
  std::free(reply);
  AddVisualTraits(c, screen, configs);
  return configs;
}

}  // namespace qrx::gl
