// Which of the X server's GLX framebuffer configurations a device window is made with. The device
// asks for a 16-bit depth buffer (D3DFMT_D16) and nothing it does not use: no stencil, no alpha,
// no multisampling, double-buffered, shown through an ordinary 24-bit TrueColor visual. Where no
// such configuration exists, the nearest one. Depends on GLX's tokens only.
#pragma once

#include <cstdint>
#include <span>

namespace qrx::gl {

// One framebuffer configuration as GLX describes it, with its X visual's depth and class.
struct GlxConfigTraits {
  std::uint32_t visual = 0;  // X visual id; 0 for a configuration no window can have
  int visualDepth = 0;       // bits per pixel of that visual on its screen
  bool trueColor = false;
  bool window = false;  // GLX_WINDOW_BIT among its drawable types
  bool rgba = false;    // GLX_RGBA_BIT among its render types
  int red = 0, green = 0, blue = 0, alpha = 0;
  int depth = 0, stencil = 0;
  int accum = 0;  // all accumulation bits together, plus auxiliary buffers
  bool doubleBuffer = false;
  bool stereo = false;
  int samples = 0;
  int level = 0;
  bool slow = false;  // GLX_SLOW_CONFIG or GLX_NON_CONFORMANT_CONFIG
};

// The GLX attributes the traits are read from, and how one value is taken in.
std::span<const int> GlxTraitAttributes();
void SetGlxTrait(GlxConfigTraits* traits, int attribute, int value);

// The attribute list for glXChooseFBConfig that keeps every configuration ChooseDeviceConfig can
// take: its hard conditions that GLX tests, each at its loosest, and none of GLX's defaults that
// would drop one (transparency); ChooseDeviceConfig checks the rest. Ends with 0 (None).
std::span<const int> GlxWindowConfigAttributes();

// The device's own format: 16-bit depth, no stencil, no alpha.
bool IsDeviceFormat(const GlxConfigTraits& c);

// The index of the configuration to draw with, or -1 when none can show the device's frames (a
// window visual of 24 bits, 8-bit red, green and blue, double-buffered, a depth buffer). Among
// those: one without a caveat first, then the device's format, then the smallest depth, the
// fewest stencil bits, no alpha, no accumulation; on a tie the server's own order. With
// `visual` non-zero only that visual's configurations count.
int ChooseDeviceConfig(std::span<const GlxConfigTraits> configs, std::uint32_t visual = 0);

}  // namespace qrx::gl
