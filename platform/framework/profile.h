// Stored options: integer values in an INI file under the user's configuration folder, the
// settings behind CWinApp's profile functions. Depends on Qt Core (QSettings) and
// regular_file.h.
#pragma once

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
// Stores the value (its 32 bits, as an unsigned number) and keeps every other value of the file.
// False when the file cannot be written.
bool WriteProfileIntTo(const std::string& path, const char* section, const char* entry, int nValue);
