/*
 * Prepares runs of the program, follows them through their stderr and saves pictures of them.
 * ProgramOptions turns on the logging category that carries the first-frame trace, and the
 * first-frame functions search the collected stderr for that text, so they depend on a run started
 * with that category on. WaitForStderr is the polling they share with waits for other messages.
 */
#include "program.h"

#include <unistd.h>

#include <QImage>
#include <cstdlib>

#include "Saver/TraceLines.h"
#include "tests/support/wait.h"

namespace e2e {

const std::string& ProgramPath() {
  static const std::string path = QRXLOGO_PATH;
  return path;
}

std::string InstallTheBuild(const std::string& prefix, std::string* why) {
  ProcessOptions o;
  o.path = CMAKE_COMMAND;
  o.args = {"--install", QRX_BUILD_DIR, "--prefix", prefix};
  const RunResult r = RunProgram(o, kRun);
  const std::string program = prefix + "/libexec/xscreensaver/qrxlogo";
  // The exit code alone is not enough: the program must also be at its expected place and
  // executable.
  if (r.exitCode != 0 || access(program.c_str(), X_OK) != 0) {
    if (why) *why = "the install failed:\n" + r.out + r.err;
    return {};
  }
  return program;
}

ProcessOptions ProgramOptions(const Sandbox& sandbox, const std::string& display,
                              std::vector<std::string> args, const std::string& program) {
  ProcessOptions o = sandbox.Program(program, std::move(args), display);
  o.env["QT_LOGGING_RULES"] = std::string("qrxlogo.") + kFirstFrameTraceUnit + "=true";
  return o;
}

bool WaitForStderr(const ChildProcess& p, const std::string& text, milliseconds timeout,
                   milliseconds interval) {
  return WaitFor([&] { return p.Stderr().find(text) != std::string::npos; }, timeout, interval);
}

bool WaitForFirstFrame(const ChildProcess& p, milliseconds timeout, milliseconds interval) {
  return WaitForStderr(p, kFirstFrameTrace, timeout, interval);
}

bool HasShownFirstFrame(const std::string& stderrText) {
  return stderrText.find(kFirstFrameTrace) != std::string::npos;
}

int FirstFramesShown(const std::string& stderrText) {
  int n = 0;
  // Each search resumes one character past the last match's start, so text with two traces gives 2
  // and empty text 0.
  for (size_t at = stderrText.find(kFirstFrameTrace); at != std::string::npos;
       at = stderrText.find(kFirstFrameTrace, at + 1))
    ++n;
  return n;
}

// Works on its own copy, so the caller's options stay unchanged unless the result is assigned
// back.
ProcessOptions AtTheOpeningsStart(ProcessOptions o) {
  o.env["QRXLOGO_FAKE_TIME"] = "2026-12-15T15:30:00";
  o.env["QRXLOGO_FAKE_CLOCK_FROZEN"] = "1";
  return o;
}

std::string KeepPicture(const Image& picture, const std::string& name) {
  const char* dir = std::getenv("QRX_E2E_PICTURES");
  if (!dir || !*dir || picture.width <= 0 || picture.height <= 0) return {};
  // RGB32 wants the top byte set, so a pixel 0x666666 is stored as 0xFF666666.
  QImage out(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) out.setPixel(x, y, 0xFF000000u | picture.At(x, y));
  const std::string path = std::string(dir) + "/" + name + ".png";
  return out.save(QString::fromStdString(path)) ? path : std::string();
}

}  // namespace e2e
