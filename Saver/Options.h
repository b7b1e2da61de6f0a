// The three stored options: one table gives their names, defaults and command-line flags to the
// start-up, the settings file, the configuration dialog and the command line.
#pragma once

#include "platform/wintypes.h"

inline constexpr const char kRegistryKey[] = "Veltran\\Screen Saver QRX Logo";
inline constexpr const char kOptionsSection[] = "Options";

enum class OptionKind {
  Colour,  // a COLORREF; its flag takes a colour: -background <#rrggbb or name>
  Switch,  // nonzero is on; its flag comes as a pair: -pendulous and -no-pendulous
};

struct OptionInfo {
  const char* entry;  // the value's name in the settings file
  UINT defaultValue;
  OptionKind kind;
  const char* flag;  // the command-line flag without its dashes; null when there is none
};

// The colour is a raw COLORREF (red in the low byte): 0x666666 is grey 102, 102, 102.
inline constexpr OptionInfo kOptBackgroundColor{"BackgroundColor", 6710886, OptionKind::Colour,
                                                "background"};
// Only the full-screen saver takes input, and then the stored choice is the one wanted.
inline constexpr OptionInfo kOptEndWithEffect{"EndWithEffect", 1, OptionKind::Switch, nullptr};
inline constexpr OptionInfo kOptPendulous{"Pendulous", 0, OptionKind::Switch, "pendulous"};

inline constexpr const OptionInfo* kStoredOptions[] = {&kOptBackgroundColor, &kOptEndWithEffect,
                                                       &kOptPendulous};
inline constexpr int kStoredOptionCount = sizeof kStoredOptions / sizeof kStoredOptions[0];

// Values given on the command line: they hold for one run and are never written.
class COptionOverrides {
 public:
  void Set(const OptionInfo& option, UINT value);
  // False when the command line did not give this option.
  bool Get(const OptionInfo& option, UINT* value) const;

 private:
  static int IndexOf(const OptionInfo& option);
  bool m_set[kStoredOptionCount] = {};
  UINT m_value[kStoredOptionCount] = {};
};

inline int COptionOverrides::IndexOf(const OptionInfo& option) {
  for (int i = 0; i < kStoredOptionCount; ++i)
    if (kStoredOptions[i] == &option) return i;
  return -1;
}

inline void COptionOverrides::Set(const OptionInfo& option, UINT value) {
  if (const int i = IndexOf(option); i >= 0) {
    m_set[i] = true;
    m_value[i] = value;
  }
}

inline bool COptionOverrides::Get(const OptionInfo& option, UINT* value) const {
  const int i = IndexOf(option);
  if (i < 0 || !m_set[i]) return false;
  *value = m_value[i];
  return true;
}
