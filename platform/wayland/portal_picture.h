// The desktop's picture through the desktop portal's Screenshot, for compositors that offer no
// screencopy, and each output's part of it. Depends on Qt's Gui and D-Bus modules.
#pragma once

#include <QImage>
#include <vector>

#include "platform/wayland/screencopy.h"

namespace qrx::wayland {

// An output's place in the layout (logical) and its size in pixels.
struct OutputPlace {
  int x = 0, y = 0, logicalWidth = 0, logicalHeight = 0;
  int width = 0, height = 0;
};

// The part of a picture of the whole layout that output `which` shows, scaled to its pixels.
// The picture spans the places' bounding box at any one scale. False on an empty picture or
// place, or a place outside the box.
bool CutOutputPart(const QImage& desktop, const std::vector<OutputPlace>& places, std::size_t which,
                   Picture* picture);

// Asks the portal, not interactively, for a picture of the desktop and waits up to timeoutMs for
// its answer. False (why in *why) without a session bus or portal, on a refusal or no answer.
bool PortalScreenshot(QImage* desktop, int timeoutMs, QString* why);

}  // namespace qrx::wayland
