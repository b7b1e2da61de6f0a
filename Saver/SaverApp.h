// CSaverApp: the application object. Reads the stored options and the program's folder, then
// does the job the command line asks for: the saver, a preview in a host window, or the
// configuration dialog. Depends on the framework and the render window.
#pragma once

#include "Options.h"
#include "platform/framework/app.h"

class CWnd;

// The program's folder, without a trailing separator.
extern char g_szProgramFolder[4096];

class CSaverApp : public CWinApp {
 public:
  CSaverApp();

  BOOL InitInstance() override;
  // 1 after a start that failed (m_bStartFailed), else the quit message's code.
  int ExitInstance() override;
  // Reads the three stored options (defaults where absent or unreadable); a value the command
  // line gave wins for this run.
  void LoadOptions(const COptionOverrides& overrides = {});
  // Fills g_szProgramFolder from the program file's path.
  void FindProgramFolder();
  // Runs the configuration dialog owned by pOwner (may be null); its OK stores the options.
  void RunConfigDialog(CWnd* pOwner);
  // Writes the three options to the settings file, all at once; FALSE when they cannot be
  // stored (the file is then as it was).
  BOOL StoreOptions(COLORREF rgbBackground, BOOL bEndWithEffect, BOOL bPendulous);

  COLORREF m_rgbBackground = 0;
  BOOL m_bEndWithEffect = FALSE;
  BOOL m_bPendulous = FALSE;
  // For this run only, from the command line: the frame-rate readout, and the pause between
  // frames in microseconds (0: as fast as the display allows).
  BOOL m_bShowFps = FALSE;
  int m_nFrameDelay = 0;
  // Set when a render window could not start (no device, no model): its box has been shown.
  BOOL m_bStartFailed = FALSE;

 private:
  BOOL StartPreview(long hostId);
};

// The one application object.
CSaverApp* SaverApp();
