/*
 * Holds one process-wide surface description, default-constructed at first use and replaced whole
 * when set.
 */
#include "window_surface.h"

namespace {

TWindowSurface& Surface() {
  static TWindowSurface surface;
  return surface;
}

}  // namespace

void SetWindowSurface(const TWindowSurface& surface) { Surface() = surface; }

const TWindowSurface& WindowSurface() { return Surface(); }
