// Diagnostic lines of the OpenGL device: Qt logging category "qrxlogo.d3d9gl", off by default,
// on with QT_LOGGING_RULES="qrxlogo.*=true" (the same switch as the rest of the program's traces).
// Kept here rather than in the framework so the device layer depends on nothing above it.
#pragma once

#include <cstdio>
#include <string>

namespace qrx::gl {

// The device's trace lines that tests wait for, each written once here.
inline constexpr char kFirstSwapTrace[] = "the window's first frame is swapped to the screen";
inline std::string FramebufferBitsTrace(int depthBits, int stencilBits) {
  char line[96];
  std::snprintf(line, sizeof line, "the window's framebuffer has %d depth and %d stencil bits",
                depthBits, stencilBits);
  return line;
}

// Formats like printf; one call is one line.
void DeviceTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same category at warning level, shown by default: for faults in the device itself.
void DeviceWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qrx::gl
