#include "CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// A switch is the letter alone after at most one leading '-' or '/', in either case.
bool IsSwitch(const char* arg, char letter) {
  if (*arg == '-' || *arg == '/') ++arg;
  return arg[0] != '\0' && arg[1] == '\0' &&
         std::tolower(static_cast<unsigned char>(arg[0])) == letter;
}

bool HasOwnerPrefix(const char* arg) {
  return std::strlen(arg) >= 3 && arg[0] == '/' &&
         std::tolower(static_cast<unsigned char>(arg[1])) == 'c' && arg[2] == ':';
}

// Window ids as XScreenSaver writes them: hexadecimal with 0x, or decimal.
long ParseXWindowId(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  return (end != text && *end == '\0' && id <= 0xFFFFFFFFul) ? static_cast<long>(id) : 0;
}

}  // namespace

SaverCommand ParseCommandLine(int argc, const char* const* argv, const char* xscreensaverWindow) {
  SaverCommand cmd;
  if (argc < 2 || argv[1] == nullptr) {
    cmd.mode = SaverMode::Config;
    return cmd;
  }
  const char* arg = argv[1];
  if (IsSwitch(arg, 'c')) {
    cmd.mode = SaverMode::Config;
  } else if (IsSwitch(arg, 's')) {
    cmd.mode = SaverMode::Saver;
  } else if (IsSwitch(arg, 'p')) {
    cmd.mode = SaverMode::Preview;
    cmd.windowId = (argc >= 3 && argv[2]) ? std::atol(argv[2]) : 0;
  } else if (HasOwnerPrefix(arg)) {
    cmd.mode = SaverMode::ConfigWithOwner;
    // A window id never needs more than 10 digits; text that does not fit the 16-character
    // buffer counts as no owner rather than as a cut-off number.
    const char* owner = arg + 3;
    char buffer[16] = {};
    if (std::strlen(owner) < sizeof buffer) {
      std::strncpy(buffer, owner, sizeof buffer - 1);
      cmd.windowId = std::atol(buffer);
    }
  } else if (std::strcmp(arg, "-window-id") == 0 || std::strcmp(arg, "--window-id") == 0) {
    // XScreenSaver and the hosts that speak its conventions draw a hack into their own window.
    cmd.mode = SaverMode::Preview;
    cmd.windowId = argc >= 3 ? ParseXWindowId(argv[2]) : 0;
  } else if (std::strcmp(arg, "-root") == 0 || std::strcmp(arg, "--root") == 0) {
    cmd.mode = SaverMode::Preview;
    cmd.windowId = ParseXWindowId(xscreensaverWindow);
  }
  return cmd;
}
