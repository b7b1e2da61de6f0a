// The options as one value (COptions) and the one table that gives each its name in the settings
// file, its default, its command-line flag and its field: the start-up, the settings file, the
// configuration dialog and the command line walk it. Depends on wintypes.h only.
#pragma once

#include "platform/wintypes.h"

inline constexpr const char kRegistryKey[] = "Veltran\\Screen Saver QRX Logo";
inline constexpr const char kOptionsSection[] = "Options";

// The options' values; constructed, it holds every option's default.
struct COptions {
  COptions();

  COLORREF m_rgbBackground = 0;
  BOOL m_bEndWithEffect = FALSE;
  BOOL m_bPendulous = FALSE;
  // For one run, never stored: the projection takes the window's shape, so the clock is round
  // on a screen of any shape (a 4:3 projection makes it an oval on a wide one).
  BOOL m_bRound = FALSE;
};

enum class OptionKind {
  Colour,  // a COLORREF; its flag takes a colour: -background <#rrggbb or name>
  Switch,  // nonzero is on; its flag comes as a pair: -pendulous and -no-pendulous
};

struct OptionInfo {
  constexpr OptionInfo(const char* entry_, UINT default_, const char* flag_,
                       COLORREF COptions::*field)
      : entry(entry_),
        defaultValue(default_),
        kind(OptionKind::Colour),
        flag(flag_),
        colour(field) {}
  constexpr OptionInfo(const char* entry_, UINT default_, const char* flag_, BOOL COptions::*field)
      : entry(entry_), defaultValue(default_), kind(OptionKind::Switch), flag(flag_), on(field) {}

  const char* entry;  // the value's name in the settings file; null: never stored
  UINT defaultValue;
  OptionKind kind;   // follows from the field's type
  const char* flag;  // the command-line flag without its dashes; null when there is none
  COLORREF COptions::*colour = nullptr;  // kind Colour
  BOOL COptions::*on = nullptr;          // kind Switch
};

// The colour is a raw COLORREF (red in the low byte): 0x666666 is grey 102, 102, 102.
inline constexpr OptionInfo kOptBackgroundColor{"BackgroundColor", 6710886, "background",
                                                &COptions::m_rgbBackground};
// Only the full-screen saver takes input, and then the stored choice is the one wanted.
inline constexpr OptionInfo kOptEndWithEffect{"EndWithEffect", 1, nullptr,
                                              &COptions::m_bEndWithEffect};
inline constexpr OptionInfo kOptPendulous{"Pendulous", 0, "pendulous", &COptions::m_bPendulous};
inline constexpr OptionInfo kOptRound{nullptr, 0, "round", &COptions::m_bRound};

inline constexpr const OptionInfo* kOptions[] = {&kOptBackgroundColor, &kOptEndWithEffect,
                                                 &kOptPendulous, &kOptRound};
inline constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

// An option's value as the settings file holds it: the colour as it is, a switch as 1 or 0.
inline UINT OptionValue(const COptions& options, const OptionInfo& option) {
  return option.kind == OptionKind::Colour ? options.*option.colour
                                           : (options.*option.on ? 1u : 0u);
}

// A COLORREF's colour is its low 24 bits (red, green, blue); its top byte never showed.
inline constexpr COLORREF kColourBits = 0x00FFFFFF;

// Sets an option from a value as the settings file or the command line gives it: a colour keeps
// its low 24 bits alone (BackgroundColor=-1 is white, 16777216 black, as they always showed), so
// what is stored again is in range; a switch is on when the value is nonzero.
inline void SetOptionValue(COptions& options, const OptionInfo& option, UINT value) {
  if (option.kind == OptionKind::Colour)
    options.*option.colour = value & kColourBits;
  else
    options.*option.on = value != 0 ? TRUE : FALSE;
}

inline COptions::COptions() {
  for (const OptionInfo* option : kOptions) SetOptionValue(*this, *option, option->defaultValue);
}

// Values given on the command line: they hold for one run and are never written.
class COptionOverrides {
 public:
  void Set(const OptionInfo& option, UINT value);
  // False when the command line did not give this option.
  bool Get(const OptionInfo& option, UINT* value) const;

 private:
  static int IndexOf(const OptionInfo& option);
  bool m_set[kOptionCount] = {};
  UINT m_value[kOptionCount] = {};
};

inline int COptionOverrides::IndexOf(const OptionInfo& option) {
  for (int i = 0; i < kOptionCount; ++i)
    if (kOptions[i] == &option) return i;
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
