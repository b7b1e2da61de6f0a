// Snapshots: the saver's frames rendered offscreen to PNG files, for machines with no display,
// documentation, golden-image tests and hosts' thumbnails. Depends on the render scene and Qt Gui.
#pragma once

#include "BackBufferImage.h"
#include "SnapshotRequest.h"

// What follows --snapshot: one frame, or the fixed series into a folder. Returns the exit code.
int RunSnapshotCommand(int argc, const char* const* argv);

// Renders the opening and the running clock at a few fixed moments into dir (created when
// missing) and says where on stdout. Returns the process exit code.
int RunSnapshots(const char* dir);

// Renders the one frame the request asks for. Returns 0; 2 when the desktop picture cannot be
// read or the file cannot be written; 1 when the device or the model fails (already said).
int RunSnapshot(const TSnapshotRequest& request);
