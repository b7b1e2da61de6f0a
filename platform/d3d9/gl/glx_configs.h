// The GLX framebuffer configurations of an X screen, as the server lists them, with each one's
// visual depth and class from the connection's set-up. Depends on xcb.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3d9/gl/glx_config_choice.h"

struct xcb_connection_t;

namespace qrx::gl {

// Empty without GLX on the server. One round trip.
std::vector<GlxConfigTraits> ServerGlxConfigs(xcb_connection_t* connection, int screen);

// Fills each configuration's visualDepth and trueColor from its visual id.
void AddVisualTraits(xcb_connection_t* connection, int screen, std::span<GlxConfigTraits> configs);

}  // namespace qrx::gl
