// The command line: the host's switches, XScreenSaver's forms, the flags of one run, and what
// is refused with a message.
#include "Saver/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The program's name goes first, as in a real argv, and a null window means the variable isn't
// set. args is a copy, so the insert leaves the case's own list alone.
SaverCommand Parse(std::vector<const char*> args, const char* xscreensaverWindow = nullptr) {
  args.insert(args.begin(), "qrxlogo");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), xscreensaverWindow);
}

std::string Joined(const std::vector<const char*>& args) {
  std::string s;
  for (const char* a : args) s += std::string(s.empty() ? "" : " ") + a;
  return s.empty() ? "(no argument)" : s;
}

TEST(CommandLine, JobComesFromTheSwitchOrTheHostForm) {
  // A switch that names no job, such as /a or -x, gives None rather than BadArguments, and so do
  // "/s:5" and "-c:1234", as the colon form is taken only with a slash and c. The /p id is decimal
  // and stops at the first other character, so "1293abc" is 1293; -window-id also takes hex, 0x2a
  // being 42. Where -root and -window-id are both given, the explicit id wins: 32, not the
  // variable's 16.
  struct Case {
    std::vector<const char*> args;
    const char* xscreensaverWindow;
    SaverMode mode;
    long windowId;
  } cases[] = {
      {{}, nullptr, SaverMode::Config, 0},
      {{"/c"}, nullptr, SaverMode::Config, 0},
      {{"-C"}, nullptr, SaverMode::Config, 0},
      {{"c"}, nullptr, SaverMode::Config, 0},
      {{"/c", "-fps", "-bogus"}, nullptr, SaverMode::Config, 0},  // the dialog takes no flags
      {{"/s"}, nullptr, SaverMode::Saver, 0},
      {{"-s"}, nullptr, SaverMode::Saver, 0},
      {{"s"}, nullptr, SaverMode::Saver, 0},
      {{"/S"}, nullptr, SaverMode::Saver, 0},
      {{"/s:5"}, nullptr, SaverMode::None, 0},
      {{"/p", "5678"}, nullptr, SaverMode::Preview, 5678},
      {{"/p", "1293abc"}, nullptr, SaverMode::Preview, 1293},  // atol's reading
      {{"/c:1234"}, nullptr, SaverMode::ConfigWithOwner, 1234},
      {{"/C:1234"}, nullptr, SaverMode::ConfigWithOwner, 1234},
      {{"/c:"}, nullptr, SaverMode::ConfigWithOwner, 0},
      {{"/c:abc"}, nullptr, SaverMode::ConfigWithOwner, 0},
      {{"-c:1234"}, nullptr, SaverMode::None, 0},
      {{"/a", "1234"}, nullptr, SaverMode::None, 0},
      {{"-x"}, nullptr, SaverMode::None, 0},
      {{"-window-id", "0x2a"}, nullptr, SaverMode::Preview, 42},
      {{"--window-id", "42"}, nullptr, SaverMode::Preview, 42},
      {{"-window-id", "0xFFFFFFFF"}, nullptr, SaverMode::Preview, 0xFFFFFFFF},
      {{"-root"}, "0x10", SaverMode::Preview, 16},
      {{"--root"}, "0x10", SaverMode::Preview, 16},
      {{"-root"}, "16", SaverMode::Preview, 16},
      {{"-root"}, nullptr, SaverMode::Preview, 0},  // on the root window
      {{"-root"}, "", SaverMode::Preview, 0},
      // XScreenSaver's settings preview adds -window-id to the saver's own line.
      {{"--root", "-fps", "--window-id", "0x20"}, "0x10", SaverMode::Preview, 32},
      {{"-background", "red", "-root"}, "0x10", SaverMode::Preview, 16},
      {{"--help"}, nullptr, SaverMode::Help, 0},
      {{"-help"}, nullptr, SaverMode::Help, 0},
      {{"-h"}, nullptr, SaverMode::Help, 0},
      {{"/s", "--help"}, nullptr, SaverMode::Help, 0},
      {{"-root", "--help"}, nullptr, SaverMode::Help, 0},
      {{"--version"}, nullptr, SaverMode::Version, 0},
      {{"-version"}, nullptr, SaverMode::Version, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const SaverCommand cmd = Parse(c.args, c.xscreensaverWindow);
    EXPECT_EQ(cmd.mode, c.mode) << cmd.error;
    EXPECT_EQ(cmd.windowId, c.windowId);
    // A daemon's window as a rule carries the desktop's picture, which the opening waits for.
    EXPECT_EQ(cmd.daemonWindow, c.xscreensaverWindow != nullptr && *c.xscreensaverWindow != '\0');
    // Only -root without a host's window draws on the root.
    const bool root = c.mode == SaverMode::Preview && c.windowId == 0;
    // Id 0 alone doesn't mean the root: the Config, Saver, None, Help and Version rows have it
    // too, so the mode is part of the test.
    EXPECT_EQ(cmd.onRoot, root);
  }
}

// The process's command takes the daemon's window from the environment.
TEST(CommandLine, ProcessCommandReadsTheDaemonsWindowFromTheEnvironment) {
  // The old value is copied into a string, because the pointer from getenv may no longer be valid
  // once setenv and unsetenv have run. After that, saved only tells set from unset.
  const char* saved = std::getenv("XSCREENSAVER_WINDOW");
  const std::string before = saved ? saved : "";
  const char* args[] = {"qrxlogo", "-root"};
  setenv("XSCREENSAVER_WINDOW", "0x10", 1);
  const SaverCommand named = ProcessCommand(2, args);
  unsetenv("XSCREENSAVER_WINDOW");
  // The same arguments a second time, now without the variable: the answer has to change within
  // one process, so a value kept from the first call would fail here.
  const SaverCommand unnamed = ProcessCommand(2, args);
  // If there was no variable to begin with, the unsetenv above already left things as they were.
  if (saved) setenv("XSCREENSAVER_WINDOW", before.c_str(), 1);
  EXPECT_EQ(named.windowId, 16);
  EXPECT_TRUE(named.daemonWindow);
  EXPECT_EQ(unnamed.windowId, 0);
  EXPECT_FALSE(unnamed.daemonWindow);
}

// What the command line gave for one option: nothing, or the value.
void ExpectOverride(const SaverCommand& cmd, const OptionInfo& option,
                    std::optional<UINT> expected) {
  UINT value = 0;
  // Get's result is what tells a flag that gave 0 from one that wasn't given: -no-pendulous must
  // return true with 0, and a line without either form must return false.
  EXPECT_EQ(cmd.overrides.Get(option, &value), expected.has_value()) << option.flag;
  if (expected) {
    EXPECT_EQ(value, *expected) << option.flag;
  }
}

TEST(CommandLine, FlagsChangeThisRunOnly) {
  // "#abc" doubles each digit, to AA, BB and CC. A delay of 1000000 equals
  // kMaxFrameDelayMicroseconds and is kept; one more is refused in the test of bad flags, not cut
  // down to the bound. Delay 0 reads the same as no -delay, since the field is a plain int with no
  // mark for absent.
  struct Case {
    std::vector<const char*> args;
    std::optional<COLORREF> background;
    std::optional<UINT> pendulous;
    bool fps;
    int delay;
  } cases[] = {
      {{"-root"}, {}, {}, false, 0},
      {{"-root", "-background", "#336699"}, RGB(0x33, 0x66, 0x99), {}, false, 0},
      {{"-root", "--background", "navy"}, RGB(0, 0, 0x80), {}, false, 0},
      {{"-root", "-background", "#abc"}, RGB(0xAA, 0xBB, 0xCC), {}, false, 0},
      {{"-root", "-pendulous"}, {}, 1, false, 0},
      {{"-root", "--no-pendulous"}, {}, 0, false, 0},
      {{"-root", "-pendulous", "-no-pendulous"}, {}, 0, false, 0},  // the last one wins
      {{"-root", "-fps"}, {}, {}, true, 0},
      {{"-root", "--delay", "20000"}, {}, {}, false, 20000},
      {{"-root", "-delay", "1000000"}, {}, {}, false, kMaxFrameDelayMicroseconds},
      {{"-root", "-delay", "0"}, {}, {}, false, 0},
      {{"/s", "-fps", "-delay", "10000", "-pendulous"}, {}, 1, true, 10000},
      {{"/p", "5678", "-background", "red"}, RGB(0xFF, 0, 0), {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const SaverCommand cmd = Parse(c.args, "0x10");
    ASSERT_NE(cmd.mode, SaverMode::BadArguments) << cmd.error;
    ExpectOverride(cmd, kOptBackgroundColor, c.background);
    ExpectOverride(cmd, kOptPendulous, c.pendulous);
    // No row names this option, so a value here would mean that one flag had been stored under
    // another.
    ExpectOverride(cmd, kOptEndWithEffect, {});
    EXPECT_EQ(cmd.showFps, c.fps);
    EXPECT_EQ(cmd.delayMicroseconds, c.delay);
  }
}

// -round and -no-round set the round clock for this run; it has no stored value to override.
TEST(CommandLine, RoundIsAFlagOfOneRun) {
  EXPECT_EQ(kOptRound.entry, nullptr);
  // An empty round means neither form was given; 0 means -no-round was. With both on the line the
  // later one counts, as for -pendulous.
  const struct {
    std::vector<const char*> args;
    std::optional<UINT> round;
  } cases[] = {
      {{"-root"}, {}},
      {{"-root", "-round"}, 1},
      {{"--root", "--no-round"}, 0},
      {{"/s", "-round", "-no-round"}, 0},
      {{"/p", "5678", "--round"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const SaverCommand cmd = Parse(c.args, "0x10");
    ASSERT_NE(cmd.mode, SaverMode::BadArguments) << cmd.error;
    ExpectOverride(cmd, kOptRound, c.round);
  }
}

// Each refusal names what was wrong, so the message can say it.
TEST(CommandLine, BadFlagsAreRefusedWithWhatWasWrong) {
  // Flags are quoted as typed, --delay with two hyphens and /P as a capital. 99999999999 doesn't
  // fit in 32 bits, yet the message calls it too long a pause, as it does 1000001. "/P 0x50d"
  // fails because the decimal reading stops at the x and leaves 0, which is no window; 0x100000000
  // is the first id past 32 bits.
  struct Case {
    std::vector<const char*> args;
    const char* named;  // the message quotes this
  } cases[] = {
      {{"-root", "-background", "notacolour"}, "\"notacolour\""},
      {{"-root", "-background", "#12345"}, "\"#12345\""},
      {{"-root", "-background", "#80ff0000"}, "\"#80ff0000\""},  // not opaque
      {{"-root", "-background"}, "\"-background\""},
      {{"-root", "-delay", "-5"}, "\"-5\""},
      {{"-root", "-delay", "abc"}, "\"abc\""},
      {{"-root", "-delay", ""}, "\"\""},
      {{"-root", "-delay", "20ms"}, "\"20ms\""},
      {{"-root", "-delay", "99999999999"}, "\"-delay\" pauze \"99999999999\" ir par garu"},
      {{"-root", "-delay", "1000001"}, "\"-delay\" pauze \"1000001\" ir par garu"},
      {{"-root", "--delay", "2147483647"}, "\"--delay\" pauze \"2147483647\" ir par garu"},
      {{"/s", "-delay", "5000000"}, "\"-delay\" pauze \"5000000\" ir par garu"},
      {{"-root", "-delay"}, "\"-delay\""},
      {{"-root", "-window-id"}, "\"-window-id\""},
      {{"-window-id", "abc"}, "-window-id \"abc\" nav loga id"},
      {{"-window-id", ""}, "-window-id \"\" nav loga id"},
      {{"-window-id", "0x1g"}, "-window-id \"0x1g\" nav loga id"},
      {{"-window-id", "-5"}, "-window-id \"-5\" nav loga id"},
      {{"-window-id", "0x"}, "-window-id \"0x\" nav loga id"},
      {{"--window-id", "0"}, "--window-id \"0\" nav loga id"},
      {{"-window-id", "0x100000000"}, "-window-id \"0x100000000\" nav loga id"},
      {{"-root", "-window-id", "12 "}, "-window-id \"12 \" nav loga id"},
      {{"/p"}, "Aiz \"/p\" trūkst loga id."},
      {{"/p", "abc"}, "/p \"abc\" nav loga id"},
      {{"/p", "-1"}, "/p \"-1\" nav loga id"},
      {{"/P", "0x50d"}, "/P \"0x50d\" nav loga id"},
      {{"/p", "0"}, "/p \"0\" nav loga id"},
      {{"/p", "", "-fps"}, "/p \"\" nav loga id"},
      {{"-root", "-frobnicate"}, "\"-frobnicate\""},
      {{"-root", "stray"}, "\"stray\""},
      {{"-root", "-no-fps"}, "\"-no-fps\""},
      {{"/s", "-root"}, "\"-root\""},  // the job is given once
      {{"/s", "-bogus"}, "\"-bogus\""},
      {{"/p", "5678", "-delay", "x"}, "\"x\""},
      {{"-fps"}, "-window-id"},  // no job: the message says which forms take flags
      {{"-background", "red"}, "-root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // With a good window in the variable, -root itself is sound, so a refusal comes from the rest
    // of the line.
    const SaverCommand cmd = Parse(c.args, "0x10");
    EXPECT_EQ(cmd.mode, SaverMode::BadArguments);
    // Looks for the fragment anywhere in the message, so a row fixes just its own words and leaves
    // the wording around them free.
    EXPECT_NE(cmd.error.find(c.named), std::string::npos) << cmd.error;
  }
}

// -root draws in the window XSCREENSAVER_WINDOW names; a value that names none is refused.
TEST(CommandLine, BadHostWindowVariableIsRefused) {
  // The variable follows the strict rules of -window-id: no trailing space, no sign, no zero, and
  // nothing past 32 bits, 4294967296 being 2 to the 32nd.
  for (const char* value : {"garbage", "0", "-1", "0x", "0x10 ", "4294967296"}) {
    SCOPED_TRACE(value);
    const SaverCommand cmd = Parse({"-root"}, value);
    EXPECT_EQ(cmd.mode, SaverMode::BadArguments);
    EXPECT_NE(cmd.error.find(std::string("XSCREENSAVER_WINDOW \"") + value + "\" nav loga id"),
              std::string::npos)
        << cmd.error;
  }
  // A -window-id of its own wins, as in XScreenSaver's settings preview.
  EXPECT_EQ(Parse({"-root", "-window-id", "0x20"}, "garbage").windowId, 32);
}

TEST(CommandLine, ColoursAsXScreenSaverWritesThem) {
  // An empty rgb marks text that must be refused. Names may have a capital, as Navy shows, while
  // hex digits need the leading #, so "336699" is no colour.
  struct Case {
    const char* text;
    std::optional<COLORREF> rgb;
  } cases[] = {
      {"#336699", RGB(0x33, 0x66, 0x99)},
      {"#FFFFFF", RGB(0xFF, 0xFF, 0xFF)},
      {"#f00", RGB(0xFF, 0, 0)},
      {"black", RGB(0, 0, 0)},
      {"Navy", RGB(0, 0, 0x80)},
      {"darkslategray", RGB(0x2F, 0x4F, 0x4F)},
      {"", {}},
      {"#", {}},
      {"#gg0000", {}},
      {"336699", {}},
      {"no such colour", {}},
      {"transparent", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects this value: RGB leaves the top byte zero, so a parser that returned true
    // without writing its result would fail the comparison.
    COLORREF rgb = 0x12345678;
    EXPECT_EQ(ParseColour(c.text, &rgb), c.rgb.has_value());
    if (c.rgb) {
      EXPECT_EQ(rgb, *c.rgb);
    }
  }
}

}  // namespace
