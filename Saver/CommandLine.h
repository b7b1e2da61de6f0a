// The command line: which job this process does (the screen-saver host's switches, XScreenSaver's
// forms), and the flags that change one run. Depends on the options table and the standard
// library.
#pragma once

#include <string>
#include <vector>

#include "Options.h"

enum class SaverMode {
  None,             // an unrecognised switch: end at once
  Config,           // /c, or no argument
  ConfigWithOwner,  // /c:<owner window id>
  Saver,            // /s
  Preview,          // /p <host window id>; also XScreenSaver's -window-id <id> and -root
  Help,             // --help: every form, on stdout
  Version,          // --version
  BadArguments,     // a flag that is unknown, lacks its value or has a bad one
};

struct SaverCommand {
  SaverMode mode = SaverMode::None;
  // Preview: the host window (0 with onRoot); ConfigWithOwner: the owner (0: none).
  long windowId = 0;
  // Preview: -root with no XSCREENSAVER_WINDOW, drawn on the root (or virtual root) window.
  bool onRoot = false;
  // Flags after /s, /p <id>, -root or -window-id <id>; they hold for this run only.
  COptionOverrides overrides;
  bool showFps = false;
  int delayMicroseconds = 0;  // between frames; 0: as fast as the display allows
  std::string error;          // BadArguments: what is wrong, for the user
  // XSCREENSAVER_WINDOW is set: a daemon handed over its window, which as a rule carries the
  // desktop's picture, maybe not yet as the saver starts.
  bool daemonWindow = false;
};

// The longest pause between frames -delay takes: the clock's second hand moves once a second,
// and a frame then is the least that shows every second.
inline constexpr int kMaxFrameDelayMicroseconds = 1000000;

// xscreensaverWindow: the XSCREENSAVER_WINDOW environment value (null when unset), which names
// the window a "-root" run draws into.
SaverCommand ParseCommandLine(int argc, const char* const* argv,
                              const char* xscreensaverWindow = nullptr);
// This process's command: its arguments and its environment's XSCREENSAVER_WINDOW, the one place
// that reads it.
SaverCommand ProcessCommand(int argc, const char* const* argv);

// Help, Version and BadArguments are answered on the console, before any display is needed.
bool IsAnsweredOnTheConsole(SaverMode mode);
// Prints the answer (help and version on stdout, an error and a hint on stderr) and returns the
// exit code: 0, or 2 for bad arguments.
int AnswerOnTheConsole(const SaverCommand& cmd);

// Every flag the command line takes, without its dashes: "root", "window-id", "fps", "delay",
// "help", "version", and the stored options' ("background", "pendulous", "no-pendulous").
std::vector<std::string> FlagNames();

// A colour as "#rrggbb", "#rgb" or a name ("navy") to a COLORREF; false when it is none.
bool ParseColour(const char* text, COLORREF* rgb);
