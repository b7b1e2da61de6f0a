// At start: which of the device's and the toolkit's workarounds are in force, one trace line a
// list; one that is on but whose stand-in the link dropped is named on stderr too. Depends on the
// two lists (platform/d3d9/gl/driver_workarounds.h, platform/framework/toolkit_workarounds.h).
#pragma once

// Returns the number of workarounds that are on but not in force (0 in a sound build).
int TraceWorkarounds();
