// The device's back buffer as an image, for the snapshots, the golden frames and the logo
// viewer, and what its window shows, for the golden frames in a window. Depends on the device API
// and Qt Gui.
#pragma once

#include <QImage>

#include "platform/d3d9/d3d9.h"

// The device's back buffer as last drawn (width x height), or a null image when it cannot be read.
QImage ReadBackBuffer(IDirect3DDevice9* device, UINT width, UINT height);
// What the device's window shows (GetFrontBufferData), width x height, or a null image.
QImage ReadFrontBuffer(IDirect3DDevice9* device, UINT width, UINT height);
