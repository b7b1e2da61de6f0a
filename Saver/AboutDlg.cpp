#include "AboutDlg.h"

#include "AppIcon.h"
#include "DialogTemplates.h"

// The icon control takes icon 128 when the dialog is built, so it must be registered by then.
CAboutDlg::CAboutDlg() : CDialog(&g_dlgAbout, nullptr) { RegisterProgramIcon(); }
