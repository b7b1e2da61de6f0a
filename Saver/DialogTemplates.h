// The control tables of the program's two dialogs: configuration (102) and About (100), placed in
// dialog units. Depends on the framework's dialogs and Resources.h.
#pragma once

#include "platform/framework/dialog.h"

extern const DlgTemplate g_dlgConfig;  // dialog 102
extern const DlgTemplate g_dlgAbout;   // dialog 100
