// The configuration a window's context is made on, on the server's real list: GLX's preselection
// leaves the configuration the device would choose from every configuration's traits.
#include "platform/d3d9/gl/glx_window_config.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/gl/glx_configs.h"
// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <GL/glx.h>

namespace {

using qrx::gl::GlxConfigTraits;

// Every attribute of every configuration, as the choice read them before the preselection.
std::vector<GlxConfigTraits> WholeList(Display* display, xcb_connection_t* c, int screen,
                                       GLXFBConfig* handles, int count) {
  std::vector<GlxConfigTraits> configs(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    for (int attribute : qrx::gl::GlxTraitAttributes()) {
      int value = 0;
      if (glXGetFBConfigAttrib(display, handles[i], attribute, &value) == Success)
        qrx::gl::SetGlxTrait(&configs[static_cast<size_t>(i)], attribute, value);
    }
  }
  qrx::gl::AddVisualTraits(c, screen, configs);
  return configs;
}

TEST(GlxWindowConfig, PreselectionKeepsTheChoiceOfTheWholeList) {
  Display* display = XOpenDisplay(nullptr);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (display == nullptr || xcb_connection_has_error(c)) GTEST_SKIP() << "needs an X display";
  const int screen = DefaultScreen(display);
  int count = 0;
  GLXFBConfig* handles = glXGetFBConfigs(display, screen, &count);
  ASSERT_NE(handles, nullptr);
  // Every visual of the screen (those without a configuration the device draws with fall back to
  // the device's choice of all), none, and an id that names no visual.
  std::vector<std::uint32_t> visuals = {0, 0x7fffffff};
  auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (auto d = xcb_screen_allowed_depths_iterator(roots.data); d.rem > 0; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
      visuals.push_back(v.data->visual_id);
  const std::vector<GlxConfigTraits> all = WholeList(display, c, screen, handles, count);
  int ofTheirOwn = 0;
  for (std::uint32_t visual : visuals) {
    SCOPED_TRACE(::testing::Message() << "visual 0x" << std::hex << visual);
    int expected = qrx::gl::ChooseDeviceConfig(all, visual);
    if (expected < 0) expected = qrx::gl::ChooseDeviceConfig(all);
    ASSERT_GE(expected, 0);
    const qrx::gl::GlxWindowConfig got = qrx::gl::ChooseWindowConfig(display, c, screen, visual);
    EXPECT_EQ(got.config, handles[expected]);
    const std::uint32_t id = all[static_cast<size_t>(expected)].visual;
    EXPECT_EQ(got.ofTheVisual, id == visual);
    EXPECT_EQ(got.traits.visual, id);
    EXPECT_EQ(got.traits.depth, all[static_cast<size_t>(expected)].depth);
    if (got.ofTheVisual) ++ofTheirOwn;
  }
  // Else the test would prove nothing about a window's own visual.
  EXPECT_GT(ofTheirOwn, 0);
  XFree(handles);
  xcb_disconnect(c);
  XCloseDisplay(display);
}

}  // namespace
