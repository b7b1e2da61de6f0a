// The GLX framebuffer configuration a device window is made with: the device's 16-bit depth alone
// wherever the server has it, the nearest otherwise, and never one that cannot show its frames.
#include "platform/d3d9/gl/glx_config_choice.h"

#include <GL/glxtokens.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using qrx::gl::ChooseDeviceConfig;
using qrx::gl::GlxConfigTraits;

// A configuration that can show the device's frames, with the given buffers.
GlxConfigTraits Config(std::uint32_t visual, int depth, int stencil, int alpha = 0) {
  // Fields not set here, such as slow, accum, stereo, samples and level, keep the defaults of the
  // struct, and the tests count on those being acceptable.
  GlxConfigTraits c;
  c.visual = visual;
  // Must not be 32: a configuration with a 32-bit visual is refused, as a later test checks.
  c.visualDepth = 24;
  c.trueColor = c.window = c.rgba = c.doubleBuffer = true;
  c.red = c.green = c.blue = 8;
  c.alpha = alpha;
  c.depth = depth;
  c.stencil = stencil;
  return c;
}

// Each case lets one criterion decide between candidates, so the table also records which
// criterion outranks which. The visual numbers are just labels that tell the candidates apart.
TEST(GlxConfigChoice, PrefersTheDevicesFormatThenTheNearest) {
  // Has exactly the depth and stencil the device wants, yet must lose to a 24-bit depth with 8
  // stencil bits that has no caveat.
  GlxConfigTraits slow16 = Config(0x30, 16, 0);
  slow16.slow = true;
  GlxConfigTraits accum16 = Config(0x31, 16, 0);
  accum16.accum = 64;
  const struct {
    const char* name;
    std::vector<GlxConfigTraits> configs;
    std::uint32_t chosen;  // visual
  } cases[] = {
      {"16 bits among deeper ones",
       {Config(0x21, 24, 8), Config(0x22, 32, 0), Config(0x23, 16, 0)},
       0x23},
      {"no alpha over alpha the window cannot show",
       {Config(0x24, 16, 0, 8), Config(0x25, 16, 0, 0)},
       0x25},
      {"without 16 bits, the smallest depth", {Config(0x22, 32, 0), Config(0x21, 24, 8)}, 0x21},
      {"then the fewest stencil bits", {Config(0x21, 24, 8), Config(0x26, 24, 0)}, 0x26},
      {"a caveat weighs more than the format", {slow16, Config(0x21, 24, 8)}, 0x21},
      {"no accumulation buffers", {accum16, Config(0x23, 16, 0)}, 0x23},
      {"a tie keeps the server's order", {Config(0x40, 16, 0), Config(0x41, 16, 0)}, 0x40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int i = ChooseDeviceConfig(c.configs);
    // The choice is an index into the list and negative when nothing fits, so this has to stop the
    // test before the subscript below.
    ASSERT_GE(i, 0);
    EXPECT_EQ(c.configs[static_cast<size_t>(i)].visual, c.chosen);
  }
}

TEST(GlxConfigChoice, NeverOneThatCannotShowTheFrames) {
  // Starts from a configuration that would be accepted and spoils a single property, so a refusal
  // can only come from that property.
  auto with = [](auto change) {
    GlxConfigTraits c = Config(0x50, 16, 0);
    change(c);
    return c;
  };
  const struct {
    const char* name;
    GlxConfigTraits config;
  } cases[] = {
      {"no visual", with([](GlxConfigTraits& c) { c.visual = 0; })},
      {"a 32-bit visual", with([](GlxConfigTraits& c) { c.visualDepth = 32; })},
      {"not TrueColor", with([](GlxConfigTraits& c) { c.trueColor = false; })},
      {"no windows", with([](GlxConfigTraits& c) { c.window = false; })},
      {"colour index", with([](GlxConfigTraits& c) { c.rgba = false; })},
      {"5-6-5 colour", with([](GlxConfigTraits& c) { c.red = c.blue = 5, c.green = 6; })},
      {"single-buffered", with([](GlxConfigTraits& c) { c.doubleBuffer = false; })},
      {"stereo", with([](GlxConfigTraits& c) { c.stereo = true; })},
      {"multisampled", with([](GlxConfigTraits& c) { c.samples = 4; })},
      {"an overlay", with([](GlxConfigTraits& c) { c.level = 1; })},
      {"no depth buffer", with([](GlxConfigTraits& c) { c.depth = 0; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With one candidate, -1 means it was refused outright and not merely outranked by a better
    // one.
    const GlxConfigTraits configs[] = {c.config};
    EXPECT_EQ(ChooseDeviceConfig(configs), -1);
  }
}

// The context is made on a configuration of the window's own visual, even where another visual
// would suit the device better.
TEST(GlxConfigChoice, AVisualNarrowsTheChoiceToItsOwn) {
  const GlxConfigTraits configs[] = {Config(0x23, 16, 0), Config(0x21, 24, 8), Config(0x21, 24, 0)};
  // Index 0 has the best format but another visual. Of the two with visual 0x21, both 24 bits
  // deep, index 2 wins because it has no stencil bits.
  EXPECT_EQ(ChooseDeviceConfig(configs, 0x21), 2);
  // A visual that is not in the list gives -1 and does not fall back to the other configurations.
  EXPECT_EQ(ChooseDeviceConfig(configs, 0x99), -1);
  // Without a visual the whole list competes, and the 16-bit depth at index 0 wins.
  EXPECT_EQ(ChooseDeviceConfig(configs), 0);
}

// The traits are read from GLX's attribute and value pairs, as the server lists them.
TEST(GlxConfigChoice, TraitsFromGlxAttributes) {
  const int pairs[][2] = {{GLX_VISUAL_ID, 0x3bd},
                          {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT | GLX_PIXMAP_BIT},
                          {GLX_RENDER_TYPE, GLX_RGBA_BIT},
                          {GLX_RED_SIZE, 8},
                          {GLX_GREEN_SIZE, 8},
                          {GLX_BLUE_SIZE, 8},
                          {GLX_DEPTH_SIZE, 16},
                          {GLX_ACCUM_RED_SIZE, 16},
                          {GLX_ACCUM_ALPHA_SIZE, 16},
                          {GLX_DOUBLEBUFFER, 1},
                          {GLX_CONFIG_CAVEAT, GLX_SLOW_CONFIG},
                          {GLX_TRANSPARENT_TYPE, GLX_NONE}};
  GlxConfigTraits t;
  // Pairs are applied one at a time to the same traits, so an attribute missing from the list
  // leaves its field at the default.
  for (const auto& p : pairs) qrx::gl::SetGlxTrait(&t, p[0], p[1]);
  EXPECT_EQ(t.visual, 0x3bdu);
  // The drawable type is a bit mask; the window bit has to be found even with the pixmap bit set
  // beside it.
  EXPECT_TRUE(t.window);
  EXPECT_TRUE(t.rgba);
  EXPECT_EQ(t.depth, 16);
  // No stencil attribute is in the list, so this is the default.
  EXPECT_EQ(t.stencil, 0);
  // The accumulation sizes add up over the channels: 16 for red and 16 for alpha.
  EXPECT_EQ(t.accum, 32);
  EXPECT_TRUE(t.doubleBuffer);
  EXPECT_TRUE(t.slow);
  // Holds although the configuration is slow and has accumulation buffers: those count in the
  // ranking, not in whether the format matches.
  EXPECT_TRUE(qrx::gl::IsDeviceFormat(t));
}

}  // namespace
