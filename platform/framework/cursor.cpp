/*
 * Hands out cursors, icons and window class names as pointers into static storage, so callers hold
 * them without owning them. The name AfxRegisterWndClass returns is the key by which ClassCursor
 * finds the cursor again. SetCursor acts on the window last given to SetCursorWindow; with none,
 * it only records the handle. An icon must be registered before LoadIconResource can find it.
 */
#include "cursor.h"

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QWindow>
#include <cstdio>
#include <list>
#include <string>

namespace {

HCURSOR__ g_blankCursor{Qt::BlankCursor};
HCURSOR__ g_arrowCursor{Qt::ArrowCursor};

struct WndClass {
  std::string name;
  HCURSOR cursor;
};

// A list keeps each name's storage in place as classes are added.
std::list<WndClass>& Classes() {
  static std::list<WndClass> classes;
  return classes;
}

// The QPointer turns null when the window is deleted, so SetCursor then skips it.
QPointer<QWindow>& CursorWindow() {
  static QPointer<QWindow> window;
  return window;
}

HCURSOR g_pCurrent = nullptr;

}  // namespace

struct HICON__ {
  UINT nID;
  QIcon icon;
};

namespace {

std::list<HICON__>& Icons() {
  static std::list<HICON__> icons;
  return icons;
}

}  // namespace

void RegisterIconResource(UINT nID, const QIcon& icon) {
  for (HICON__& i : Icons())
    if (i.nID == nID) {
      // Replaced in place, so handles already given out stay valid and yield the new icon.
      i.icon = icon;
      return;
    }
  Icons().push_back(HICON__{nID, icon});
}

HICON LoadIconResource(UINT nID) {
  for (HICON__& i : Icons())
    if (i.nID == nID) return &i;
  return nullptr;
}

QIcon IconOf(HICON hIcon) { return hIcon ? hIcon->icon : QIcon(); }

HCURSOR LoadCursorResource(UINT nIDResource) {
  return nIDResource == IDC_BLANK ? &g_blankCursor : nullptr;
}

HCURSOR LoadStandardCursorShape(UINT nID) { return nID == IDC_ARROW ? &g_arrowCursor : nullptr; }

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH, HICON) {
  char name[64];
  // Style and shape form the key: style 3 with the arrow (shape 0) gives Afx:3:0, and without a
  // cursor Afx:3:-1.
  std::snprintf(name, sizeof name, "Afx:%x:%d", nClassStyle, hCursor ? hCursor->nShape : -1);
  for (const WndClass& c : Classes())
    if (c.name == name) return c.name.c_str();
  Classes().push_back(WndClass{name, hCursor});
  return Classes().back().name.c_str();
}

HCURSOR ClassCursor(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  for (const WndClass& c : Classes())
    if (c.name == lpszClassName) return c.cursor;
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR previous = g_pCurrent;
  g_pCurrent = hCursor;
  if (QWindow* window = CursorWindow())
    window->setCursor(
        QCursor(static_cast<Qt::CursorShape>(hCursor ? hCursor->nShape : Qt::BlankCursor)));
  return previous;
}

void SetCursorWindow(QWindow* pWindow) { CursorWindow() = pWindow; }
