// An output's picture as it is now, through wlr-screencopy: asked before anything of ours is on
// the output, so the saver's opening grows out of what the person saw. Depends on connection.h.
#pragma once

#include <cstdint>
#include <vector>

namespace qrx::wayland {

class Connection;
struct Output;

struct Picture {
  int width = 0, height = 0;
  // Bytes B, G, R, A (alpha 255) per pixel, top row first, rows width * 4 bytes apart.
  std::vector<std::uint8_t> bits;
};

// Copies the output's picture (without the cursor), waiting up to timeoutMs for the compositor.
// False when the compositor offers no screencopy, refuses or gives a format other than
// XRGB8888/ARGB8888, or does not answer in time.
bool CaptureOutput(Connection& connection, const Output& output, Picture* picture, int timeoutMs);

}  // namespace qrx::wayland
