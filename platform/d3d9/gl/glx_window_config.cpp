#include "platform/d3d9/gl/glx_window_config.h"

#include <X11/Xlib.h>
#include <GL/glx.h>

#include <algorithm>
#include <vector>

#include "platform/d3d9/gl/glx_configs.h"

namespace qrx::gl {

namespace {

struct Candidate {
  int order;  // in the server's list: ChooseDeviceConfig keeps it on a tie
  GLXFBConfig handle;
  GlxConfigTraits traits;
};

// The device's choice among the candidates, each read in full; -1 when none.
int Choose(Display* display, xcb_connection_t* c, int screen, std::vector<Candidate>* candidates,
           std::uint32_t visual) {
  std::sort(candidates->begin(), candidates->end(),
            [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
  std::vector<GlxConfigTraits> traits;
  traits.reserve(candidates->size());
  for (Candidate& k : *candidates) {
    GlxConfigTraits t;
    for (int attribute : GlxTraitAttributes()) {
      int value = 0;
      if (glXGetFBConfigAttrib(display, k.handle, attribute, &value) == Success)
        SetGlxTrait(&t, attribute, value);
    }
    traits.push_back(t);
  }
  AddVisualTraits(c, screen, traits);
  for (size_t i = 0; i < traits.size(); ++i) (*candidates)[i].traits = traits[i];
  return ChooseDeviceConfig(traits, visual);
}

}  // namespace

GlxWindowConfig ChooseWindowConfig(_XDisplay* display, xcb_connection_t* c, int screen,
                                   std::uint32_t visual) {
  GlxWindowConfig chosen;
  // Reading every attribute of every configuration costs a GLX call each (840 x 19 here, with
  // glvnd's checks on each): GLX narrows the list first, in one call.
  int total = 0, offered = 0;
  GLXFBConfig* all = glXGetFBConfigs(display, screen, &total);
  GLXFBConfig* some =
      all != nullptr
          ? glXChooseFBConfig(display, screen, GlxWindowConfigAttributes().data(), &offered)
          : nullptr;
  std::vector<Candidate> ofVisual, any;
  for (int i = 0; i < offered; ++i) {
    const auto at = std::find(all, all + total, some[i]);
    if (at == all + total) continue;
    Candidate k{static_cast<int>(at - all), some[i], {}};
    int id = 0;
    if (glXGetFBConfigAttrib(display, k.handle, GLX_VISUAL_ID, &id) == Success &&
        static_cast<std::uint32_t>(id) == visual && visual != 0)
      ofVisual.push_back(k);
    any.push_back(k);
  }
  int best = Choose(display, c, screen, &ofVisual, visual);
  std::vector<Candidate>* from = &ofVisual;
  if (best < 0) {
    best = Choose(display, c, screen, &any, 0);
    from = &any;
  }
  if (best >= 0) {
    const Candidate& k = (*from)[static_cast<size_t>(best)];
    chosen = {k.handle, k.traits, from == &ofVisual};
  }
  if (some != nullptr) XFree(some);
  if (all != nullptr) XFree(all);
  return chosen;
}

}  // namespace qrx::gl
