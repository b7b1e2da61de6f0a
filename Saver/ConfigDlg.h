// CConfigDlg: the configuration dialog (dialog 102). Edits the three options over a live preview
// of the saver and stores them on OK through the application (a failed write keeps it open).
// Depends on the framework's dialogs, the render window, the options and the application object.
#pragma once

#include "Options.h"
#include "Render/BaseWnd.h"
#include "platform/framework/dialog.h"

class CConfigDlg : public CDialog {
 public:
  // preview: what the live preview starts with.
  explicit CConfigDlg(TRenderOptions preview, CWnd* pParent = nullptr);
  ~CConfigDlg() override;

  CBaseWnd m_wndPreview;
  // The options being edited.
  COptions m_options;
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
