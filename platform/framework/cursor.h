// Cursors and icons: window classes that fix the cursor their windows show, the blank cursor,
// SetCursor for the window under the pointer, and the program's icon resources. Depends on
// wintypes.h and Qt Gui.
#pragma once

#include "platform/wintypes.h"

// A cursor handle; the framework owns the few cursors there are.
struct HCURSOR__ {
  int nShape;  // a Qt::CursorShape
};
using HCURSOR = HCURSOR__*;
// Brushes are only ever passed as null.
using HBRUSH = struct HBRUSH__*;
// An icon handle (defined in cursor.cpp); the framework owns the icons.
using HICON = struct HICON__*;
class QIcon;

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

// The program registers its icon resources at start; loading an id not registered gives null.
void RegisterIconResource(UINT nID, const QIcon& icon);
HICON LoadIconResource(UINT nID);
// The icon behind a handle (an empty icon for null).
QIcon IconOf(HICON hIcon);

// (Framework internal) The window SetCursor acts on; windows set it as the pointer enters them.
void SetCursorWindow(QWindow* pWindow);
