// CAboutDlg: the small About dialog (dialog 100): name, version, year, maker and e-mail beside
// the program's icon. Depends on the framework's dialogs.
#pragma once

#include "platform/framework/dialog.h"

class CAboutDlg : public CDialog {
 public:
  // Always without a parent window.
  CAboutDlg();
};
