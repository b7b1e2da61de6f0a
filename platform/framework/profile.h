// Stored options: integer values in an INI file under the user's configuration folder, the
// settings behind CWinApp's profile functions. Depends on Qt Core (QSettings, QSaveFile) and
// regular_file.h.
#pragma once

#include <span>
#include <string>

#include "platform/wintypes.h"

// $XDG_CONFIG_HOME (when absolute), else $HOME/.config.
std::string ConfigHome();
// <config home>/<registry key, '\' read as '/'>/<profile name>.ini.
std::string ProfileFilePath(const char* registryKey, const char* profileName);

// The value of entry in [section] of the INI file at path. A missing, unreadable or corrupt file,
// anything but a regular file in its place, or a value that is not a 32-bit integer, gives
// nDefault; reading never changes the file.
UINT ReadProfileInt(const std::string& path, const char* section, const char* entry, UINT nDefault);

struct ProfileValue {
  const char* entry;
  UINT value;  // stored as an unsigned number
};
// Replaces the settings file at path with one holding [section] and these values, all at once:
// afterwards the file holds all of them, or it is as it was and the result is false. Nothing else
// of the old file is kept (the file is the program's own, and a damaged one is not carried on).
// Only a regular file, or none, is replaced; a symlink to one is followed and its target replaced,
// keeping its permissions. Anything else in its place (a folder, FIFO, device or socket) is never
// opened and never replaced: false.
bool WriteProfileSection(const std::string& path, const char* section,
                         std::span<const ProfileValue> values);
