// Diagnostic lines of the OpenGL device: Qt logging category "qrxlogo.d3d9gl", off by default,
// on with QT_LOGGING_RULES="qrxlogo.*=true" (the same switch as the rest of the program's traces).
// Kept here rather than in the framework so the device layer depends on nothing above it.
#pragma once

namespace qrx::gl {

// Formats like printf; one call is one line.
void DeviceTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same category at warning level, shown by default: for faults in the device itself.
void DeviceWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qrx::gl
