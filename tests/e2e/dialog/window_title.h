// The title a program gave its window (_NET_WM_NAME), read over a connection of its own so that
// Xlib's macros stay out of the tests. Depends on Xlib.
#pragma once

#include <string>

namespace e2e {

// UTF-8; empty when the window has no such title or the display cannot be opened.
std::string WindowTitle(const std::string& display, unsigned long window);

}  // namespace e2e
