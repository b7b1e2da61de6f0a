// CSaverApp: the application object. Reads the stored options and the program's folder, then
// does the job the command line asks for: the saver, a preview in a host window, or the
// configuration dialog, each given the options it needs when it is made. Depends on the
// framework, the options table and what a render window is given (Render/RenderOptions.h).
#pragma once

#include "Options.h"
#include "Render/RenderOptions.h"
#include "platform/framework/app.h"

class CWnd;

// The program's folder, without a trailing separator.
extern char g_szProgramFolder[4096];

class CSaverApp : public CWinApp {
 public:
  // Sets the settings file's place (kRegistryKey) for the application's whole life.
  CSaverApp();

  BOOL InitInstance() override;
  // 2 for a host id naming no window, 1 after a start that failed (m_bStartFailed), else the
  // quit message's code.
  int ExitInstance() override;
  // Reads the stored options into m_options (defaults where absent or unreadable); a value the
  // command line gave wins for this run.
  void LoadOptions(const COptionOverrides& overrides = {});
  // Fills g_szProgramFolder from the program file's path.
  void FindProgramFolder();
  // Runs the configuration dialog owned by pOwner (may be null); its OK stores the options.
  void RunConfigDialog(CWnd* pOwner);
  // Writes the options that are stored to the settings file, all at once; FALSE when they cannot be
  // stored (the file is then as it was).
  BOOL StoreOptions(const COptions& options);
  // What a render window of this run is made with: the options, the flags of this run, the
  // model file found from g_szProgramFolder, and m_bStartFailed set should it fail to start.
  TRenderOptions RenderOptions();

  COptions m_options;
  // For this run only, from the command line: the frame-rate readout, and the pause between
  // frames in microseconds (0: as fast as the display allows).
  BOOL m_bShowFps = FALSE;
  int m_nFrameDelay = 0;
  // Set when a render window could not start (no device, no model): its box has been shown.
  BOOL m_bStartFailed = FALSE;
  // Set when the host's id named no window to draw in: it has been named on stderr.
  BOOL m_bBadHostWindow = FALSE;

 private:
  // onDesktop: -root run by hand, drawn on the desktop's own window.
  BOOL StartPreview(long hostId, bool bDaemonWindow, bool onDesktop);
};

// The one application object.
CSaverApp* SaverApp();
