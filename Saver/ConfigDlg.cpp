#include "ConfigDlg.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "AboutDlg.h"
#include "AppIcon.h"
#include "DialogTemplates.h"
#include "Resources.h"
#include "SaverApp.h"
#include "platform/framework/app.h"

// The preview is part of the dialog object, so it must not delete itself.
CConfigDlg::CConfigDlg(TRenderOptions preview, CWnd* pParent)
    : CDialog(&g_dlgConfig, pParent), m_wndPreview(FALSE, std::move(preview)) {
  RegisterProgramIcon();
  if (CWinApp* pApp = AfxGetApp()) m_hIcon = pApp->LoadIcon(IDR_MAINFRAME_ICON);
}

CConfigDlg::~CConfigDlg() = default;

void CConfigDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_END_WITH_EFFECT, m_btnEndWithEffect);
  DDX_Control(pDX, IDC_PENDULOUS, m_btnPendulous);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    const char* about = kProgramName;  // string 101
    if (about[0] != '\0') {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_btnEndWithEffect.SetCheck(m_options.m_bEndWithEffect ? BST_CHECKED : BST_UNCHECKED);
  m_btnPendulous.SetCheck(m_options.m_bPendulous ? BST_CHECKED : BST_UNCHECKED);

  // The preview covers the frame exactly; its scene starts during Create.
  RECT rc{};
  if (CWnd* pFrame = GetDlgItem(IDC_PREVIEW_FRAME)) {
    pFrame->GetWindowRect(&rc);
    ScreenToClient(&rc);
  }
  // A failed start has shown its message already; the dialog then ends as if cancelled.
  if (!m_wndPreview.Create(0, WS_CHILD | WS_VISIBLE, rc, this)) PostMessage(WM_CLOSE);
  return TRUE;
}

BOOL CConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_ABOUT:
        OnAbout();
        return TRUE;
      case IDC_CHANGE_BACKGROUND:
        OnChangeBackground();
        return TRUE;
      case IDOK:
        OnClickedOk();
        return TRUE;
      case IDC_PENDULOUS:
        OnPendulous();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CConfigDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
    return;
  }
  CDialog::OnSysCommand(nID, lParam);
}

void CConfigDlg::OnAbout() {
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
}

// The chooser starts with no colour preselected; a cancelled choice keeps the current colour.
void CConfigDlg::OnChangeBackground() {
  CColorDialog dlg(0, 0, nullptr);
  if (dlg.DoModal() == IDOK) m_options.m_rgbBackground = dlg.GetColor();
  m_wndPreview.SetBackgroundColor(m_options.m_rgbBackground);
}

// Only the preview swings; the dialog's own value is taken on OK.
void CConfigDlg::OnPendulous() {
  m_wndPreview.m_scene.m_bPendulous = m_btnPendulous.GetCheck() == BST_CHECKED ? 1 : 0;
}

// The options are stored here, so that a write that fails can leave the dialog open: the user is
// told, and can try again or cancel.
void CConfigDlg::OnClickedOk() {
  m_options.m_bEndWithEffect = m_btnEndWithEffect.GetCheck() == BST_CHECKED ? 1 : 0;
  m_options.m_bPendulous = m_btnPendulous.GetCheck() == BST_CHECKED ? 1 : 0;
  if (!SaverApp()->StoreOptions(m_options)) {
    const std::string file = SaverApp()->GetProfileFilePath();
    std::vector<char> text(sizeof kOptionsNotStored + file.size());
    std::snprintf(text.data(), text.size(), kOptionsNotStored, file.c_str());
    MessageBox(m_hWnd, text.data(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  CDialog::OnOK();
}
