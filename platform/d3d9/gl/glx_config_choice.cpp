/*
 * Turns GLX attribute values into traits and picks, from a list of them, the configuration a
 * device window is drawn with. A caller queries the attributes listed here, feeds each answer to
 * SetGlxTrait, and has the visual's depth and class filled in separately before ChooseDeviceConfig
 * runs. The choice first drops what cannot show a frame, then ranks the rest. Nothing here calls
 * GLX or keeps state between calls.
 */
#include "platform/d3d9/gl/glx_config_choice.h"

#include <GL/glxtokens.h>

#include <tuple>

namespace qrx::gl {

namespace {

constexpr int kSamples = 100001;  // GLX_SAMPLES (GLX 1.4, ARB_multisample)

// Keep in step with the switch in SetGlxTrait: an attribute missing from either place leaves its
// trait at the default.
constexpr int kAttributes[] = {GLX_VISUAL_ID,
                               GLX_DRAWABLE_TYPE,
                               GLX_RENDER_TYPE,
                               GLX_RED_SIZE,
                               GLX_GREEN_SIZE,
                               GLX_BLUE_SIZE,
                               GLX_ALPHA_SIZE,
                               GLX_DEPTH_SIZE,
                               GLX_STENCIL_SIZE,
                               GLX_ACCUM_RED_SIZE,
                               GLX_ACCUM_GREEN_SIZE,
                               GLX_ACCUM_BLUE_SIZE,
                               GLX_ACCUM_ALPHA_SIZE,
                               GLX_AUX_BUFFERS,
                               GLX_DOUBLEBUFFER,
                               GLX_STEREO,
                               kSamples,
                               GLX_LEVEL,
                               GLX_CONFIG_CAVEAT};

// At least 8 bits a colour and 16 of depth (GLX's sizes are minimums), the rest exact; GLX
// would take only opaque ones by default.
constexpr int kWindowConfigAttributes[] = {GLX_DRAWABLE_TYPE,    GLX_WINDOW_BIT,
                                           GLX_RENDER_TYPE,      GLX_RGBA_BIT,
                                           GLX_RED_SIZE,         8,
                                           GLX_GREEN_SIZE,       8,
                                           GLX_BLUE_SIZE,        8,
                                           GLX_DEPTH_SIZE,       16,
                                           GLX_DOUBLEBUFFER,     1,
                                           GLX_STEREO,           0,
                                           GLX_LEVEL,            0,
                                           GLX_TRANSPARENT_TYPE, static_cast<int>(GLX_DONT_CARE),
                                           0};

// Hard conditions, with no fallback. visualDepth and trueColor come from the X visual, not from a
// GLX attribute, so traits without them are all rejected here.
bool CanShowFrames(const GlxConfigTraits& c) {
  return c.visual != 0 && c.visualDepth == 24 && c.trueColor && c.window && c.rgba && c.red == 8 &&
         c.green == 8 && c.blue == 8 && c.doubleBuffer && !c.stereo && c.samples == 0 &&
         c.level == 0 && c.depth >= 16;
}

// Smaller is better.
auto Rank(const GlxConfigTraits& c) {
  // Tuples compare left to right and false sorts before true, so an earlier field outweighs all
  // later ones. With no caveat on any, 16 depth + 8 stencil bits beats 24 + 0, which beats 24 + 8;
  // a slow 16 + 0 loses to all three.
  return std::make_tuple(c.slow, !IsDeviceFormat(c), c.depth, c.stencil, c.alpha != 0, c.accum);
}

}  // namespace

std::span<const int> GlxTraitAttributes() { return kAttributes; }

std::span<const int> GlxWindowConfigAttributes() { return kWindowConfigAttributes; }

void SetGlxTrait(GlxConfigTraits* t, int attribute, int value) {
  switch (attribute) {
    case GLX_VISUAL_ID:
      t->visual = static_cast<std::uint32_t>(value);
      break;
    case GLX_DRAWABLE_TYPE:
      t->window = (value & GLX_WINDOW_BIT) != 0;
      break;
    case GLX_RENDER_TYPE:
      t->rgba = (value & GLX_RGBA_BIT) != 0;
      break;
    case GLX_RED_SIZE:
      t->red = value;
      break;
    case GLX_GREEN_SIZE:
      t->green = value;
      break;
    case GLX_BLUE_SIZE:
      t->blue = value;
      break;
    case GLX_ALPHA_SIZE:
      t->alpha = value;
      break;
    case GLX_DEPTH_SIZE:
      t->depth = value;
      break;
    case GLX_STENCIL_SIZE:
      t->stencil = value;
      break;
    case GLX_ACCUM_RED_SIZE:
    case GLX_ACCUM_GREEN_SIZE:
    case GLX_ACCUM_BLUE_SIZE:
    case GLX_ACCUM_ALPHA_SIZE:
    case GLX_AUX_BUFFERS:
      // Five attributes add up here, so start each configuration from fresh traits and feed each
      // attribute once; a repeat would count twice.
      t->accum += value;
      break;
    case GLX_DOUBLEBUFFER:
      t->doubleBuffer = value != 0;
      break;
    case GLX_STEREO:
      t->stereo = value != 0;
      break;
    case kSamples:
      t->samples = value;
      break;
    case GLX_LEVEL:
      t->level = value;
      break;
    case GLX_CONFIG_CAVEAT:
      t->slow = value == GLX_SLOW_CONFIG || value == GLX_NON_CONFORMANT_CONFIG;
      break;
    default:
      break;
  }
}

bool IsDeviceFormat(const GlxConfigTraits& c) {
  return c.depth == 16 && c.stencil == 0 && c.alpha == 0;
}

int ChooseDeviceConfig(std::span<const GlxConfigTraits> configs, std::uint32_t visual) {
  int best = -1;
  for (size_t i = 0; i < configs.size(); ++i) {
    const GlxConfigTraits& c = configs[i];
    // A visual of 0 means no restriction; configurations without a visual have already failed
    // CanShowFrames.
    if (!CanShowFrames(c) || (visual != 0 && c.visual != visual)) continue;
    // Strictly less, so on equal rank the earlier index stays and the order of the input matters.
    if (best < 0 || Rank(c) < Rank(configs[static_cast<size_t>(best)])) best = static_cast<int>(i);
  }
  return best;
}

}  // namespace qrx::gl
