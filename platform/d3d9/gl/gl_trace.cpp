/*
 * Formats printf-style messages into a fixed stack buffer and hands them to one Qt logging
 * category, cutting any message longer than 1023 characters.
 */
#include "platform/d3d9/gl/gl_trace.h"

#include <QLoggingCategory>

#include <cstdarg>
#include <cstdio>

namespace qrx::gl {

namespace {
Q_LOGGING_CATEGORY(lcDevice, "qrxlogo.d3d9gl", QtWarningMsg)
}

void DeviceTrace(const char* format, ...) {
  // Leaves before any formatting, so a disabled trace costs little more than this check.
  if (!lcDevice().isDebugEnabled()) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  qCDebug(lcDevice, "%s", line);
}

void DeviceWarning(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  qCWarning(lcDevice, "%s", line);
}

}  // namespace qrx::gl
