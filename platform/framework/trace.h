// Diagnostic trace lines, tagged by source unit: Qt logging category "qrxlogo.<unit>", off by
// default, switched on with QT_LOGGING_RULES="qrxlogo.*=true".
#pragma once

// Formats like printf; a trailing newline is dropped (each call is one line).
void Trace(const char* unit, const char* format, ...) __attribute__((format(printf, 2, 3)));
