// The program under test as tests and benchmarks run it: the build's qrxlogo (or the build
// installed), its options in a
// sandbox on a display with its first-frame trace on, waiting for what it says on stderr, and
// pictures kept for a person to look at. Depends on the harness and Qt Gui (for PNG files).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/timeouts.h"
#include "tests/support/xclient.h"

namespace e2e {

// The background the program shows with nothing stored: grey 102 (0xRRGGBB).
inline constexpr uint32_t kDefaultGrey = 0x666666;

// The qrxlogo this build made (beside it, its model file).
const std::string& ProgramPath();

// The build installed into prefix, laid out as a package lays it out: the installed program's
// path, or empty with the install's output in *why.
std::string InstallTheBuild(const std::string& prefix, std::string* why);

// The program (or a copy of it at program) with args in the sandbox on the X display, its
// first-frame trace on.
ProcessOptions ProgramOptions(const Sandbox& sandbox, const std::string& display,
                              std::vector<std::string> args,
                              const std::string& program = ProgramPath());

// The program's clocks stand still at the opening's start, so every frame is its first frame,
// however late the window reaches the screen on a busy machine.
ProcessOptions AtTheOpeningsStart(ProcessOptions o);

// Whether the process has written text to stderr, polled up to the timeout.
bool WaitForStderr(const ChildProcess& p, const std::string& text, milliseconds timeout = kStart,
                   milliseconds interval = milliseconds(5));
// Its first frame has reached the screen (the trace line ProgramOptions turns on).
bool WaitForFirstFrame(const ChildProcess& p, milliseconds timeout = kStart,
                       milliseconds interval = milliseconds(5));
bool HasShownFirstFrame(const std::string& stderrText);
// How many programs writing to this stderr (a host's savers) have shown their first frame.
int FirstFramesShown(const std::string& stderrText);

// Writes the picture as NAME.png into $QRX_E2E_PICTURES when that is set; returns the path or "".
std::string KeepPicture(const Image& picture, const std::string& name);

}  // namespace e2e
