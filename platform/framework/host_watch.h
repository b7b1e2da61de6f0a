// (Framework internal) Whether X has destroyed a host's window, or ours inside it, as the
// DestroyNotify events X has already sent say: a frame asks before it draws, and asking reads
// only what has arrived, on an X connection of the framework's own (Qt reads its own connection
// on a thread of its own and hands its events over later, sometimes after the next frame). No
// request, no wait, nothing allocated unless an event has come. Part of toolkit workaround
// qt-foreign-parent (toolkit_workarounds.h). Depends on xcb.
#pragma once

#include <cstdint>

// Watches our window inside the host's from now on; false when X has destroyed either already,
// and the pair then counts as gone. (Without a connection of its own nothing is watched.)
bool WatchHostAndChild(std::uint32_t host, std::uint32_t child);
// True once either window of the pair the child belongs to is known to be gone. Takes in the
// events already received first.
bool HostOrChildGone(std::uint32_t child);
void StopWatching(std::uint32_t child);
