// The screen-saver host's command line: which job this process does.
#pragma once

enum class SaverMode {
  None,             // an unrecognised switch: end at once
  Config,           // /c, or no argument
  ConfigWithOwner,  // /c:<owner window id>
  Saver,            // /s
  Preview,          // /p <host window id>; also XScreenSaver's -window-id <id> and -root
};

struct SaverCommand {
  SaverMode mode = SaverMode::None;
  // Preview: the host window; ConfigWithOwner: the owner (0: none). Decimal on the command line.
  long windowId = 0;
};

// xscreensaverWindow: the XSCREENSAVER_WINDOW environment value (null when unset), which names
// the window a "-root" run draws into.
SaverCommand ParseCommandLine(int argc, const char* const* argv,
                              const char* xscreensaverWindow = nullptr);
