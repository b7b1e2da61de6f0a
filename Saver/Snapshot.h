// Snapshots: the saver's frames rendered offscreen to PNG files, for machines with no display.
#pragma once

// Renders the opening and the running clock at a few fixed moments into dir (created when
// missing) and says where on stdout. Returns the process exit code.
int RunSnapshots(const char* dir);
