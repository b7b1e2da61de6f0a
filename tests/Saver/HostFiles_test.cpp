// The files an install lays out for XScreenSaver and the desktops: the settings UI keeps to the
// host's format and only ever builds command lines the program takes; the man page, --help and
// the settings UI name every flag the command line has.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Saver/CommandLine.h"
#include "Saver/Options.h"
#include "Saver/Resources.h"

namespace {

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// The words a man page sets in bold that are terms rather than words of its language: flags,
// numbers, variables, paths and colours (those holding a digit, _, /, # or an escaped hyphen).
// The bold arguments of .B, and every other one of .BR, .RB, .BI and .IB.
std::set<std::string> BoldTerms(const std::string& page) {
  std::set<std::string> terms;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (line.empty() || line[0] != '.' || space == std::string::npos) continue;
    const std::string macro = line.substr(1, space - 1);
    int first = 0, step = 2;  // which arguments are bold
    if (macro == "B") step = 1;
    else if (macro == "RB" || macro == "IB") first = 1;
    else if (macro != "BR" && macro != "BI") continue;
    std::vector<std::string> args;  // troff's: split at spaces, "..." holds one together
    for (size_t i = space; i < line.size();) {
      if (line[i] == ' ') {
        ++i;
      } else if (line[i] == '"') {
        const size_t end = line.find('"', i + 1);
        args.push_back(line.substr(i + 1, end - i - 1));
        i = end == std::string::npos ? line.size() : end + 1;
      } else {
        const size_t end = std::min(line.find(' ', i), line.size());
        args.push_back(line.substr(i, end - i));
        i = end;
      }
    }
    for (size_t a = first; a < args.size(); a += step) {
      std::istringstream words(args[a]);
      for (std::string w; words >> w;) {
        const bool alnum = w.find_first_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
        if (alnum && (w.find_first_of("0123456789_/#") != std::string::npos ||
                      w.find("\\-") != std::string::npos))
          terms.insert(w);
      }
    }
  }
  return terms;
}

// The command line as XScreenSaver's settings build it: the command, then the widgets' words.
SaverCommand ParseWords(const std::vector<std::string>& words) {
  std::vector<std::string> split = {"qrxlogo"};
  for (const std::string& w : words) {
    std::istringstream in(w);
    for (std::string word; in >> word;) split.push_back(word);
  }
  std::vector<const char*> argv;
  for (const std::string& s : split) argv.push_back(s.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "0x10");
}

// The flag a widget's argument sets: "--delay %" gives "delay".
std::string FlagOf(const std::string& arg) {
  std::string name = arg.substr(arg.find_first_not_of('-'));
  return name.substr(0, name.find(' '));
}

struct Widget {
  std::string tag;
  std::map<std::string, std::string> attributes;
};

struct SettingsUi {
  std::string name, label, description;
  std::vector<Widget> widgets;  // every element below the root, in order
  std::string error;
};

SettingsUi ReadSettingsUi(const std::string& path) {
  SettingsUi ui;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    ui.error = "cannot open " + path;
    return ui;
  }
  QXmlStreamReader xml(&file);
  int depth = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const std::string tag = xml.name().toString().toStdString();
      std::map<std::string, std::string> attributes;
      for (const QXmlStreamAttribute& a : xml.attributes())
        attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
      if (depth == 1) {
        if (tag != "screensaver") ui.error = "root element is " + tag;
        ui.name = attributes["name"];
        ui.label = attributes["_label"];
      } else if (tag == "_description") {
        ui.description = xml.readElementText().trimmed().toStdString();
        --depth;
      } else {
        ui.widgets.push_back({tag, attributes});
      }
    } else if (xml.isEndElement()) {
      --depth;
    }
  }
  if (xml.hasError()) ui.error = xml.errorString().toStdString();
  return ui;
}

class HostFiles : public ::testing::Test {
 protected:
  const std::string dist_ = QRXLOGO_DIST_DIR;
};

// The checks XScreenSaver's settings program makes when it reads the file, and that each
// widget, at each of its ends, gives a command line the program accepts.
TEST_F(HostFiles, SettingsUiKeepsToTheHostsFormat) {
  const SettingsUi ui = ReadSettingsUi(dist_ + "/qrxlogo.xml");
  ASSERT_TRUE(ui.error.empty()) << ui.error;
  EXPECT_EQ(ui.name, "qrxlogo");  // the settings match the file to the program by this name
  EXPECT_EQ(ui.label, kProgramName);
  EXPECT_FALSE(ui.description.empty());

  const std::set<std::string> known = {"command", "number", "select", "option", "string",
                                       "boolean", "hgroup", "vgroup", "file"};
  std::vector<std::string> command;
  std::vector<std::vector<std::string>> variants;  // the words each widget setting adds
  std::set<std::string> flags;
  int optionsWithoutArg = 0;
  for (const Widget& w : ui.widgets) {
    SCOPED_TRACE(w.tag + " " + (w.attributes.count("id") ? w.attributes.at("id") : ""));
    EXPECT_TRUE(known.count(w.tag)) << "unknown tag";
    auto attr = [&](const char* name) {
      auto it = w.attributes.find(name);
      return it == w.attributes.end() ? std::string() : it->second;
    };
    for (const char* a : {"arg", "arg-set", "arg-unset"}) {
      if (attr(a).empty()) continue;
      EXPECT_EQ(attr(a)[0], '-') << a << " does not begin with a hyphen";
      if (w.tag != "command" && w.tag != "option") {
        EXPECT_TRUE(flags.insert(FlagOf(attr(a))).second) << "duplicate switch " << attr(a);
      }
    }
    if (w.tag == "command") {
      command.push_back(attr("arg"));
    } else if (w.tag == "number") {
      const double low = std::stod(attr("low")), high = std::stod(attr("high"));
      const double def = std::stod(attr("default"));
      EXPECT_LT(low, high);
      EXPECT_TRUE(low <= def && def <= high);
      ASSERT_NE(attr("arg").find(" %"), std::string::npos);
      for (const std::string& v : {attr("low"), attr("high"), attr("default")}) {
        std::string arg = attr("arg");
        variants.push_back({arg.replace(arg.find('%'), 1, v)});
      }
    } else if (w.tag == "string") {
      ASSERT_NE(attr("arg").find(" %"), std::string::npos);
      std::string arg = attr("arg");
      variants.push_back({arg.replace(arg.find('%'), 1, "#336699")});
    } else if (w.tag == "boolean") {
      EXPECT_NE(attr("arg-set").empty(), attr("arg-unset").empty()) << "one of set and unset";
      variants.push_back({attr("arg-set") + attr("arg-unset")});
    } else if (w.tag == "option") {
      if (attr("arg-set").empty()) {
        ++optionsWithoutArg;
      } else {
        flags.insert(FlagOf(attr("arg-set")));
        variants.push_back({attr("arg-set")});
      }
    }
  }
  EXPECT_LE(optionsWithoutArg, 1) << "a menu has one default entry at most";

  for (const auto& words : variants) {
    std::vector<std::string> line = command;
    line.insert(line.end(), words.begin(), words.end());
    const SaverCommand cmd = ParseWords(line);
    EXPECT_EQ(cmd.mode, SaverMode::Preview) << words[0] << ": " << cmd.error;
  }
  EXPECT_EQ(ParseWords(command).mode, SaverMode::Preview);

  // A check box for an option that is never stored offers its -no- form too: unticked, the line
  // lacks the flag, and the run then has the default, which is what -no-flag gives.
  for (const OptionInfo* option : kOptions) {
    if (option->entry || option->kind != OptionKind::Switch || !option->flag) continue;
    if (!flags.count(option->flag)) continue;
    SCOPED_TRACE(option->flag);
    std::vector<std::string> negated = command;
    negated.push_back(std::string("--no-") + option->flag);
    UINT without = option->defaultValue, with = option->defaultValue;
    ParseWords(command).overrides.Get(*option, &without);
    const SaverCommand cmd = ParseWords(negated);
    ASSERT_EQ(cmd.mode, SaverMode::Preview) << cmd.error;
    cmd.overrides.Get(*option, &with);
    EXPECT_EQ(without, with);
    flags.insert(std::string("no-") + option->flag);
  }

  // Every flag of one run is offered; -window-id is what the settings' preview adds itself.
  for (const std::string& flag : FlagNames()) {
    if (flag == "window-id" || flag == "help" || flag == "version") continue;
    EXPECT_TRUE(flags.count(flag) || (flag == "root" && !command.empty()))
        << "no widget for -" << flag;
  }
}

// The man page in each language, and --help, name the flags as the program takes them.
TEST_F(HostFiles, EveryFlagIsDescribed) {
  const std::string help = kUsage;
  for (const char* page : {"/qrxlogo.6", "/lv/qrxlogo.6"}) {
    SCOPED_TRACE(page);
    const std::string man = ReadFile(dist_ + page);
    ASSERT_FALSE(man.empty());
    for (const std::string& flag : FlagNames()) {
      SCOPED_TRACE(flag);
      std::string troff = "\\-";  // troff writes each hyphen of a flag as \-
      for (char c : flag) troff += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(man.find(troff), std::string::npos) << "no entry in the man page";
    }
    for (const char* form : {".B /s", ".BI /p", ".BI /c:", ".BI \\-\\-snapshot", "programs:"}) {
      EXPECT_NE(man.find(form), std::string::npos) << form;
    }
  }
  for (const std::string& flag : FlagNames()) {
    EXPECT_TRUE(help.find(" -" + flag + " ") != std::string::npos ||
                help.find(" --" + flag + " ") != std::string::npos)
        << flag << " is not in --help";
  }
}

// Each page quotes the boxes of a device that cannot start as the program shows them, so a user
// finds the box's words there (the first line of a box of two).
TEST_F(HostFiles, ManPagesQuoteTheStartFailureBoxes) {
  for (const char* page : {"/qrxlogo.6", "/lv/qrxlogo.6"}) {
    SCOPED_TRACE(page);
    const std::string man = ReadFile(dist_ + page);
    ASSERT_FALSE(man.empty());
    for (const std::string text : {kErrorCaption, kNoDirect3D, kOutOfVideoMemory,
                                   kDeviceNotAvailable, kDeviceUnknownFailure}) {
      const std::string line = text.substr(0, text.find('\n'));
      EXPECT_NE(man.find("\\(lq" + line), std::string::npos) << "not quoted: " << line;
    }
  }
}

// The Latvian page is the English one in the other language: a flag, bound, variable or path
// given in one is given in the other.
TEST_F(HostFiles, ManPagesInBothLanguagesNameTheSameTerms) {
  const std::string english = ReadFile(dist_ + "/qrxlogo.6");
  const std::string latvian = ReadFile(dist_ + "/lv/qrxlogo.6");
  ASSERT_FALSE(english.empty());
  ASSERT_FALSE(latvian.empty());
  const std::set<std::string> en = BoldTerms(english), lv = BoldTerms(latvian);
  EXPECT_TRUE(en.count("\\-delay") && en.count("20000")) << "no terms read from the page";
  for (const std::string& t : en) EXPECT_TRUE(lv.count(t)) << t << " is in English only";
  for (const std::string& t : lv) EXPECT_TRUE(en.count(t)) << t << " is in Latvian only";
}

// The longest pause -delay takes is the one the man page and --help give, and the settings UI's
// slider stays within it.
TEST_F(HostFiles, LongestDelayIsTheOneDescribed) {
  const std::string bound = std::to_string(kMaxFrameDelayMicroseconds);
  for (const char* page : {"/qrxlogo.6", "/lv/qrxlogo.6"}) {
    SCOPED_TRACE(page);
    const std::string man = ReadFile(dist_ + page);
    const size_t entry = man.find(".BI \\-delay");
    ASSERT_NE(entry, std::string::npos);
    const std::string manEntry = man.substr(entry, man.find(".PP", entry) - entry);
    EXPECT_NE(manEntry.find(".B " + bound + "\n"), std::string::npos) << manEntry;
  }
  const std::string help = kUsage;
  const size_t line = help.find("  -delay <");
  ASSERT_NE(line, std::string::npos);
  EXPECT_NE(help.substr(line, help.find('\n', line) - line).find(" " + bound + " "),
            std::string::npos);

  const SettingsUi ui = ReadSettingsUi(dist_ + "/qrxlogo.xml");
  bool slider = false;
  for (const Widget& w : ui.widgets) {
    if (w.tag != "number" || FlagOf(w.attributes.at("arg")) != "delay") continue;
    slider = true;
    EXPECT_LE(std::stod(w.attributes.at("high")), kMaxFrameDelayMicroseconds);
  }
  EXPECT_TRUE(slider);
  // Beyond the bound is refused.
  EXPECT_EQ(ParseWords({"--root --delay " + std::to_string(kMaxFrameDelayMicroseconds + 1)}).mode,
            SaverMode::BadArguments);
}

TEST_F(HostFiles, DesktopEntryStartsTheHostForm) {
  const std::string entry = ReadFile(dist_ + "/qrxlogo.desktop");
  ASSERT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  std::map<std::string, std::string> keys;
  std::istringstream in(entry);
  for (std::string line; std::getline(in, line);) {
    if (const size_t eq = line.find('='); eq != std::string::npos)
      keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], kProgramName);
  // English for the desktop's list, Latvian where the locale asks for it.
  EXPECT_EQ(keys["Name[lv]"], kProgramName);
  EXPECT_FALSE(keys["Comment"].empty());
  EXPECT_FALSE(keys["Comment[lv]"].empty());
  EXPECT_NE(keys["Comment"], keys["Comment[lv]"]);
  for (const auto& [key, value] : keys) {
    if (const size_t bracket = key.find('['); bracket != std::string::npos) {
      EXPECT_TRUE(keys.count(key.substr(0, bracket))) << key << " translates no key";
    }
  }
  EXPECT_EQ(keys["TryExec"], "qrxlogo");
  ASSERT_EQ(keys["Exec"].rfind("qrxlogo ", 0), 0u);
  EXPECT_EQ(ParseWords({keys["Exec"].substr(8)}).mode, SaverMode::Preview);
}

}  // namespace
