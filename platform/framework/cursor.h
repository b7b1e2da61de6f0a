// Cursors: window classes that fix the cursor their windows show, the blank cursor, and
// SetCursor for the window under the pointer. Depends on wintypes.h and Qt Gui.
#pragma once

#include "platform/wintypes.h"

// A cursor handle; the framework owns the few cursors there are.
struct HCURSOR__ {
  int nShape;  // a Qt::CursorShape
};
using HCURSOR = HCURSOR__*;
// Brushes and icons are only ever passed as null.
using HBRUSH = struct HBRUSH__*;
using HICON = struct HICON__*;

// The program's cursor resource 129: a 32 x 32 cursor whose every pixel is transparent.
constexpr UINT IDC_BLANK = 129;
// The standard arrow cursor.
constexpr UINT IDC_ARROW = 32512;

// IDC_BLANK gives the blank cursor; any other id is no cursor resource and gives null.
HCURSOR LoadCursorResource(UINT nIDResource);
// IDC_ARROW gives the arrow; any other id gives null.
HCURSOR LoadStandardCursorShape(UINT nID);

// Registers (or finds) a window class and returns its name, which stays valid for the process.
// Windows created with the class show hCursor over them; a class without a cursor leaves the
// cursor to whatever is underneath.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                           HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
// The cursor of a registered class; null for an unknown name or a class without a cursor.
HCURSOR ClassCursor(LPCSTR lpszClassName);

// Shows the cursor over the window that has the pointer (null: no cursor, i.e. blank) and
// returns the cursor shown before.
HCURSOR SetCursor(HCURSOR hCursor);

// (Framework internal) The window SetCursor acts on; windows set it as the pointer enters them.
void SetCursorWindow(QWindow* pWindow);
