// CConfigDlg: the configuration dialog (dialog 102). Edits the three options over a live preview
// of the saver and stores them on OK through the application (a failed write keeps it open).
// Depends on the framework's dialogs, the render window and the application object.
#pragma once

#include "Render/BaseWnd.h"
#include "platform/framework/dialog.h"

class CConfigDlg : public CDialog {
 public:
  explicit CConfigDlg(CWnd* pParent = nullptr);
  ~CConfigDlg() override;

  CBaseWnd m_wndPreview;
  COLORREF m_rgbBackground = 0;
  BOOL m_bEndWithEffect = FALSE;
  BOOL m_bPendulous = FALSE;
  HICON m_hIcon = nullptr;
  CButton m_btnEndWithEffect;
  CButton m_btnPendulous;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSysCommand(UINT nID, LPARAM lParam) override;

  void OnAbout();
  void OnChangeBackground();
  void OnClickedOk();
  void OnPendulous();
};
