// Snapshots: the saver's frames rendered offscreen to PNG files, for machines with no display.
#pragma once

#include <QImage>

#include "platform/d3d9/d3d9.h"

// The device's back buffer as last drawn (width x height), or a null image when it cannot be read.
QImage ReadBackBuffer(IDirect3DDevice9* device, UINT width, UINT height);

// Renders the opening and the running clock at a few fixed moments into dir (created when
// missing) and says where on stdout. Returns the process exit code.
int RunSnapshots(const char* dir);
