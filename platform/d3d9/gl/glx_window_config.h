// The GLX framebuffer configuration a window's context is made on: GLX's own preselection by the
// attributes the device needs (glXChooseFBConfig), then the device's choice (glx_config_choice.h)
// among the few configurations it leaves, in the server's order. Depends on Xlib's GLX and xcb.
#pragma once

#include <cstdint>

#include "platform/d3d9/gl/glx_config_choice.h"

struct _XDisplay;          // Xlib's Display
struct __GLXFBConfigRec;   // what a GLXFBConfig points to
struct xcb_connection_t;

namespace qrx::gl {

struct GlxWindowConfig {
  __GLXFBConfigRec* config = nullptr;  // null when no configuration can show the device's frames
  GlxConfigTraits traits;
  bool ofTheVisual = false;  // of the window's own visual; else the device's choice of all
};

// A configuration of `visual` where one can show the device's frames, else the best of any
// visual; the same as ChooseDeviceConfig over every configuration's traits would pick.
GlxWindowConfig ChooseWindowConfig(_XDisplay* display, xcb_connection_t* connection, int screen,
                                   std::uint32_t visual);

}  // namespace qrx::gl
