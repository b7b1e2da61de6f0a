// Dialogs: CDialog built from a table of controls placed in dialog units and run modally over
// QDialog, push buttons and check boxes (CButton, bound by data exchange), the system menu (a
// context menu on the dialog, as no window manager need give one), and the colour chooser.
// Depends on wnd.h, cursor.h (icons), msgbox.h (IDOK, IDCANCEL) and Qt Widgets.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/cursor.h"
#include "platform/framework/msgbox.h"
#include "platform/framework/wnd.h"

class CDialog;
class QColorDialog;
class QMenu;

using INT_PTR = std::intptr_t;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

// One control of a dialog table; positions and sizes in dialog units.
enum class DlgControl { DefPushButton, PushButton, CheckBox, BlackFrame, Static, Icon };
struct DlgItem {
  DlgControl kind;
  int nID;           // -1: no id
  const char* text;  // UTF-8; for Icon, unused
  int x, y, cx, cy;
  UINT nIcon;  // Icon: the icon resource
};
struct DlgTemplate {
  const char* caption;
  int cx, cy;  // client size in dialog units
  const char* fontFace;
  int pointSize;
  bool bSysMenu;
  const DlgItem* items;
  int nItems;
};

class CDataExchange {
 public:
  CDialog* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// A push button or check box of a dialog.
class CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int nCheck);
};

// A dialog's system menu. Choosing an entry sends WM_SYSCOMMAND with its id to the dialog.
class CMenu {
 public:
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  int GetMenuItemCount() const;
  // 0 for a separator; -1 (as UINT) for an index out of range.
  UINT GetMenuItemID(int nPos) const;
  // (Optional) The Qt menu, for tests and the dialog.
  QMenu* GetQMenu() const { return m_pMenu; }

 private:
  friend class CDialog;
  QMenu* m_pMenu = nullptr;
};

class CDialog : public CWnd {
 public:
  CDialog(const DlgTemplate* pTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Builds the dialog, sends WM_INITDIALOG (OnInitDialog), shows it modally (timers of other
  // windows keep running) and returns the EndDialog result; the window is destroyed before the
  // return (OnDestroy, its child windows, PostNcDestroy).
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  // The control with that id, as a framework window; null when there is none.
  CWnd* GetDlgItem(int nID) const;
  // Null when the dialog has no system menu (or is not built yet).
  CMenu* GetSystemMenu(BOOL bRevert);
  void SetIcon(HICON hIcon, BOOL bBigIcon);
  // Runs DoDataExchange.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Dialog units to pixels for this dialog's font.
  void MapDialogRect(RECT* lpRect) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  virtual BOOL OnInitDialog();  // UpdateData(FALSE), TRUE
  virtual void DoDataExchange(CDataExchange* pDX);
  // wParam: id in the low word, BN_CLICKED in the high word. IDOK -> OnOK, IDCANCEL -> OnCancel.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual void OnOK();      // UpdateData(TRUE), EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)
  void OnClose() override;  // as Cancel
  void DestroyHandle() override;

 private:
  class CDialogWidget;
  struct Control;
  friend class CDialogWidget;
  friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
  void Build();

  const DlgTemplate* m_pTemplate;
  CWnd* m_pParentWnd;
  CDialogWidget* m_pWidget = nullptr;
  std::unique_ptr<class CWidgetHandle> m_pHandle;
  std::vector<std::unique_ptr<Control>> m_controls;
  CMenu m_sysMenu;
  int m_nResult = IDCANCEL;
  bool m_bEnded = false;
  int m_nBaseX = 0, m_nBaseY = 0;  // dialog base units of the font
};

// Binds a dialog control to a framework window object (a CButton).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// The colour chooser: modal, no colour preselected when the initial colour is 0.
class CColorDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal();  // IDOK or IDCANCEL
  COLORREF GetColor() const { return m_clrResult; }

 private:
  COLORREF m_clrInit;
  COLORREF m_clrResult;
};
