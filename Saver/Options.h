// The three stored options: one table gives their names and defaults to the start-up, the
// settings file and the configuration dialog.
#pragma once

#include "platform/wintypes.h"

inline constexpr const char kRegistryKey[] = "Veltran\\Screen Saver QRX Logo";
inline constexpr const char kOptionsSection[] = "Options";

struct OptionInfo {
  const char* entry;
  UINT defaultValue;
};

// The colour is a raw COLORREF (red in the low byte): 0x666666 is grey 102, 102, 102.
inline constexpr OptionInfo kOptBackgroundColor{"BackgroundColor", 6710886};
inline constexpr OptionInfo kOptEndWithEffect{"EndWithEffect", 1};
inline constexpr OptionInfo kOptPendulous{"Pendulous", 0};
