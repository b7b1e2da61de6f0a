#include "CommandLine.h"

#include <QColor>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Resources.h"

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

// Window ids as XScreenSaver writes them: hexadecimal with 0x, or decimal; 0 names no window.
bool ParseXWindowId(const char* text, long* id) {
  if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 0);
  if (errno != 0 || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) return false;
  *id = static_cast<long>(value);
  return true;
}

// The Windows host's form: atol's reading (digits up to the first that is not), above 0.
bool ParsePreviewId(const char* text, long* id) {
  const long value = std::atol(text);
  if (value <= 0) return false;
  *id = value;
  return true;
}

enum class DelayReading { kGood, kNotAPause, kTooLong };

DelayReading ParseDelay(const char* text, int* microseconds) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return DelayReading::kNotAPause;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0') return DelayReading::kNotAPause;
  if (errno != 0 || value > kMaxFrameDelayMicroseconds) return DelayReading::kTooLong;
  *microseconds = static_cast<int>(value);
  return DelayReading::kGood;
}

// XScreenSaver's hacks take "-name" and "--name" alike; null when arg is no flag.
const char* FlagName(const char* arg) {
  if (arg[0] != '-' || arg[1] == '\0') return nullptr;
  return arg[1] == '-' ? arg + 2 : arg + 1;
}

bool Is(const char* name, const char* flag) { return std::strcmp(name, flag) == 0; }

// "no-" + flag, the form that turns a switch option off.
bool IsNegated(const char* name, const char* flag) {
  return std::strncmp(name, "no-", 3) == 0 && Is(name + 3, flag);
}

template <typename... Values>
std::string Format(const char* text, Values... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, text, values...);
  return buffer;
}

// Reads the flags in argv[first..argc); hostForm: -root and -window-id name the job and one of
// them must be there. Sets cmd's mode to Help, Version or BadArguments when one of those wins.
void ParseFlags(int first, int argc, const char* const* argv, const char* xscreensaverWindow,
                bool hostForm, SaverCommand& cmd) {
  bool root = false, windowId = false;
  auto fail = [&cmd](std::string text) {
    cmd.mode = SaverMode::BadArguments;
    cmd.error = std::move(text);
  };
  for (int i = first; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    const char* name = FlagName(arg);
    if (!name) return fail(Format(kUnknownFlag, arg));
    if (Is(name, "help") || Is(name, "h")) {
      cmd.mode = SaverMode::Help;
      return;
    }
    if (Is(name, "version")) {
      cmd.mode = SaverMode::Version;
      return;
    }
    const bool takesValue = Is(name, "window-id") || Is(name, "delay") ||
                            (kOptBackgroundColor.flag && Is(name, kOptBackgroundColor.flag));
    const char* value = nullptr;
    if (takesValue) {
      if (i + 1 >= argc || !argv[i + 1]) return fail(Format(kFlagWithoutValue, arg));
      value = argv[++i];
    }

    if (hostForm && Is(name, "root")) {
      root = true;
    } else if (hostForm && Is(name, "window-id")) {
      windowId = true;
      if (!ParseXWindowId(value, &cmd.windowId))
        return fail(Format(kBadWindowId, arg, value, kHexOrDecimal));
    } else if (Is(name, "fps")) {
      cmd.showFps = true;
    } else if (Is(name, "delay")) {
      switch (ParseDelay(value, &cmd.delayMicroseconds)) {
        case DelayReading::kGood:
          break;
        case DelayReading::kNotAPause:
          return fail(Format(kBadDelay, value, kMaxFrameDelayMicroseconds));
        case DelayReading::kTooLong:
          return fail(Format(kDelayTooLong, arg, value, kMaxFrameDelayMicroseconds));
      }
    } else {
      bool known = false;
      for (const OptionInfo* option : kOptions) {
        if (!option->flag) continue;
        if (option->kind == OptionKind::Colour && Is(name, option->flag)) {
          COLORREF rgb = 0;
          if (!ParseColour(value, &rgb)) return fail(Format(kBadColour, value));
          cmd.overrides.Set(*option, rgb);
          known = true;
        } else if (option->kind == OptionKind::Switch &&
                   (Is(name, option->flag) || IsNegated(name, option->flag))) {
          cmd.overrides.Set(*option, Is(name, option->flag) ? 1 : 0);
          known = true;
        }
      }
      if (!known) return fail(Format(kUnknownFlag, arg));
    }
  }

  if (!hostForm) return;
  if (!root && !windowId) return fail(kNoTarget);
  cmd.mode = SaverMode::Preview;
  // The preview of XScreenSaver's settings adds -window-id to a line that may hold -root.
  if (windowId) return;
  // Run by hand, without a host's window, -root draws on the root, as every hack does.
  if (!xscreensaverWindow || !*xscreensaverWindow) {
    cmd.onRoot = true;
    return;
  }
  if (!ParseXWindowId(xscreensaverWindow, &cmd.windowId))
    return fail(Format(kBadWindowId, "XSCREENSAVER_WINDOW", xscreensaverWindow, kHexOrDecimal));
}

// The host's forms begin with one of the flags; anything else that begins with '-' is no job.
bool StartsHostForm(const char* arg) {
  const char* name = FlagName(arg);
  if (!name) return false;
  for (const std::string& flag : FlagNames())
    if (flag == name) return true;
  return Is(name, "h");
}

}  // namespace

std::vector<std::string> FlagNames() {
  std::vector<std::string> names = {"root", "window-id", "fps", "delay", "help", "version"};
  for (const OptionInfo* option : kOptions) {
    if (!option->flag) continue;
    names.emplace_back(option->flag);
    if (option->kind == OptionKind::Switch) names.push_back(std::string("no-") + option->flag);
  }
  return names;
}

bool ParseColour(const char* text, COLORREF* rgb) {
  if (!text) return false;
  const QColor colour = QColor::fromString(QLatin1StringView(text));
  if (!colour.isValid() || colour.alpha() != 255) return false;
  *rgb = RGB(colour.red(), colour.green(), colour.blue());
  return true;
}

SaverCommand ProcessCommand(int argc, const char* const* argv) {
  return ParseCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
}

SaverCommand ParseCommandLine(int argc, const char* const* argv, const char* xscreensaverWindow) {
  SaverCommand cmd;
  cmd.daemonWindow = xscreensaverWindow != nullptr && *xscreensaverWindow != '\0';
  if (argc < 2 || argv[1] == nullptr) {
    cmd.mode = SaverMode::Config;
    return cmd;
  }
  const char* arg = argv[1];
  if (IsSwitch(arg, 'c')) {
    cmd.mode = SaverMode::Config;
  } else if (IsSwitch(arg, 's')) {
    cmd.mode = SaverMode::Saver;
    ParseFlags(2, argc, argv, xscreensaverWindow, false, cmd);
  } else if (IsSwitch(arg, 'p')) {
    cmd.mode = SaverMode::Preview;
    if (argc < 3 || !argv[2]) {
      cmd.mode = SaverMode::BadArguments;
      cmd.error = Format(kNoWindowId, arg);
      return cmd;
    }
    if (!ParsePreviewId(argv[2], &cmd.windowId)) {
      cmd.mode = SaverMode::BadArguments;
      cmd.error = Format(kBadWindowId, arg, argv[2], kDecimal);
      return cmd;
    }
    ParseFlags(3, argc, argv, xscreensaverWindow, false, cmd);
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
  } else if (StartsHostForm(arg)) {
    // XScreenSaver and the hosts that speak its conventions draw a hack into their own window.
    ParseFlags(1, argc, argv, xscreensaverWindow, true, cmd);
  }
  return cmd;
}

bool IsAnsweredOnTheConsole(SaverMode mode) {
  return mode == SaverMode::Help || mode == SaverMode::Version || mode == SaverMode::BadArguments;
}

int AnswerOnTheConsole(const SaverCommand& cmd) {
  switch (cmd.mode) {
    case SaverMode::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case SaverMode::Version:
      std::printf("%s %s\n", kProgramName, QRXLOGO_VERSION);
      return 0;
    default:
      std::fprintf(stderr, "qrxlogo: %s\n%s\n", cmd.error.c_str(), kSeeHelp);
      return 2;
  }
}
