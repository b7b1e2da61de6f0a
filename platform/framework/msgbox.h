// Message boxes: modal Qt boxes with the given caption, text and icon, owned by the given window
// (transient for it, modal to it and centred on it; without one, modal to the application). The
// text also goes to stderr, so a run without a display still says why it ended; a process without
// a GUI application (a command-line tool) writes to stderr only. Depends on wnd.h and Qt Widgets.
#pragma once

#include <functional>

#include "platform/wintypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Texts are UTF-8. Returns the button pressed (IDOK).
int MessageBoxA(HWND hWnd, const char* text, const char* caption, UINT type);
inline int MessageBox(HWND hWnd, const char* text, const char* caption, UINT type) {
  return MessageBoxA(hWnd, text, caption, type);
}

// The OK button's text, in the language of the program's dialogs (Qt's own otherwise), as the
// system's language would give it on Windows.
void SetMessageBoxOkText(const char* text);

// Tests replace the box with their own function; an empty function restores the real box.
using MessageBoxHook =
    std::function<int(HWND hWnd, const char* text, const char* caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
