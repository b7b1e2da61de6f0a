// The single-frame snapshot's command line, read and checked: what frame to draw and where to
// write it. Depends on the options table, the framework's time type and the standard library.
#pragma once

#include <string>

#include "Options.h"
#include "platform/framework/systime.h"

inline constexpr int kSnapshotWidth = 1280;
inline constexpr int kSnapshotHeight = 960;
inline constexpr int kMaxSnapshotSide = 8192;
inline constexpr DWORD kMaxSnapshotElapsed = 86400000;  // a day

struct TSnapshotRequest {
  std::string output;  // written as PNG whatever its name
  int width = kSnapshotWidth;
  int height = kSnapshotHeight;
  bool hasTime = false;  // false: the local time now
  SYSTEMTIME time{};     // with hasTime: the hour, minute, second and milliseconds shown
  DWORD elapsed = 0;     // since the start: 0 is the opening's first frame
  bool pendulous = false;
  bool round = false;  // the projection takes the frame's shape (-round)
  COLORREF background = kOptBackgroundColor.defaultValue;
  std::string desktop;  // the picture the opening starts from; empty: none, as a failed capture
};

// args are what follows --snapshot. They ask for one frame when the first names a .png file or
// flags follow it; otherwise the first names a folder for the fixed series of frames.
bool IsSingleFrameSnapshot(int argc, const char* const* argv);

// Reads the single-frame form; false, with what is wrong in error (for the user), when a flag is
// unknown, lacks its value or has a bad one.
bool ParseSnapshotRequest(int argc, const char* const* argv, TSnapshotRequest* request,
                          std::string* error);
