/*
 * Brings up a headless sway session for one test and drives it through small client programs.
 * Start prepares the files in the sandbox, hands the sandbox to the host user, and only then
 * launches sway and waits for its sockets and for each output's wallpaper. Client turns a command
 * into a process of that user with the session's environment; Run takes it to its end, and grabs,
 * messages, keys and pointer moves all go through Run. The server keeps a reference to the
 * Sandbox, which must therefore outlive it.
 */
#include "tests/e2e/harness/sway.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/timeouts.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTools[] = {"sway", "swaybg", "swaymsg", "grim", "wtype"};

// The mask leaves at most six digits, which fit the buffer with their terminator. Leading zeros
// are kept, as a colour needs them: 0x0000FF gives "0000ff".
std::string Hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb & 0xFFFFFF);
  return text;
}

// The first file in the folder whose name starts with prefix and does not end with suffix.
std::string FindIn(const std::string& dir, const std::string& prefix,
                   const std::string& notSuffix) {
  // With an error_code, a folder that cannot be read gives an empty loop and so an empty name, not
  // an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // A Wayland socket has a lock file beside it: with the suffix ".lock", "wayland-1.lock" is
    // passed over and "wayland-1" is returned.
    if (!notSuffix.empty() && name.size() >= notSuffix.size() &&
        name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) == 0)
      continue;
    return name;
  }
  return {};
}

}  // namespace

std::string SwayServer::Missing() {
  for (const char* tool : kTools)
    if (FindOnPath(tool).empty())
      return std::string(tool) + " (apt-get install sway swaybg grim wtype)";
  if (!HostUser::Missing().empty()) return HostUser::Missing();
  return {};
}

std::unique_ptr<SwayServer> SwayServer::Start(const std::vector<SwayOutput>& outputs,
                                              const Sandbox& sandbox, std::string* why,
                                              bool xwayland) {
  if (const std::string missing = Missing(); !missing.empty()) {
    if (why) *why = "needs " + missing;
    return nullptr;
  }
  // The constructor is private, so make_unique cannot call it. Each early return below destroys
  // the server, whose destructor ends what was started and gives the sandbox back.
  auto server = std::unique_ptr<SwayServer>(new SwayServer(sandbox));
  server->m_outputs = outputs;
  const std::string config = sandbox.Home() + "/sway.config";
  {
    // The enclosing block closes the file, and so flushes it, before the sandbox changes hands and
    // sway reads it.
    std::ofstream out(config);
    int x = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
      const SwayOutput& o = outputs[i];
      out << "output " << OutputName(static_cast<int>(i)) << " mode " << o.width << "x" << o.height
          << " position " << x << " 0 bg #" << Hex(o.wallpaper) << " solid_color\n";
      // Each output starts where the one before it ends: widths of 1920 and 1280 put them at 0 and
      // 1920.
      x += o.width;
    }
    // Nothing of sway's own beside the clients: no borders, no bar.
    out << "default_border none\ndefault_floating_border none\n"
        << (xwayland ? "xwayland enable\n" : "xwayland disable\n");
  }
  server->m_pointer = sandbox.CopyOfProgram(QRX_WL_POINTER);
  if (server->m_pointer.empty()) {
    if (why) *why = "the pointer tool cannot be copied into the sandbox";
    return nullptr;
  }
  if (!server->m_user.Take(sandbox)) {
    if (why) *why = "the sandbox cannot be handed to the host user";
    return nullptr;
  }
  // No socket is known yet, so Client leaves WAYLAND_DISPLAY and SWAYSOCK out of this environment.
  ProcessOptions o = server->Client("sway", {"-c", config});
  o.env["WLR_BACKENDS"] = "headless";
  o.env["WLR_RENDERER"] = "pixman";
  o.env["WLR_LIBINPUT_NO_DEVICES"] = "1";
  // The headless backend names its outputs HEADLESS-1, HEADLESS-2 and so on, which is what the
  // config's output lines refer to; the count has to agree with them.
  o.env["WLR_HEADLESS_OUTPUTS"] = std::to_string(outputs.size());
  o.env.erase("WAYLAND_DISPLAY");
  o.unset.push_back("WAYLAND_DISPLAY");
  std::string startWhy;
  auto sway = ChildProcess::Start(o, &startWhy);
  if (sway == nullptr) {
    if (why) *why = "sway did not start: " + startWhy;
    return nullptr;
  }
  const std::string runtime = sandbox.RuntimeDir();
  // The result is not needed: a name still empty after the wait tells of the timeout below.
  WaitFor(
      [&] {
        server->m_socket = FindIn(runtime, "wayland-", ".lock");
        server->m_ipc = FindIn(runtime, "sway-ipc.", "");
        return !server->m_socket.empty() && !server->m_ipc.empty();
      },
      kStart, milliseconds(10));
  // Handed over before the check, so that a failure can quote sway's stderr and the destructor
  // ends the process.
  server->m_sway = std::move(sway);
  if (server->m_socket.empty() || server->m_ipc.empty()) {
    if (why) *why = "sway made no socket; its stderr:\n" + server->m_sway->Stderr();
    return nullptr;
  }
  // SWAYSOCK takes a full path, while WAYLAND_DISPLAY may stay a bare name that clients look up in
  // XDG_RUNTIME_DIR.
  server->m_ipc = runtime + "/" + server->m_ipc;
  // sway listens for XWayland's first client on a display of the session's user.
  if (xwayland) {
    WaitFor(
        [&] {
          std::error_code ec;
          for (const auto& entry : fs::directory_iterator("/tmp/.X11-unix", ec)) {
            struct stat st {};
            const std::string name = entry.path().filename().string();
            // Other X servers have their sockets in the same folder, so the owner's id tells this
            // session's apart. A socket named X5 gives ":5".
            if (name.size() > 1 && name[0] == 'X' && lstat(entry.path().c_str(), &st) == 0 &&
                st.st_uid == server->m_user.Uid()) {
              server->m_xDisplay = ":" + name.substr(1);
              return true;
            }
          }
          return false;
        },
        kStart, milliseconds(10));
    if (server->m_xDisplay.empty()) {
      if (why) *why = "sway made no X display for XWayland";
      return nullptr;
    }
  }
  // The seat has a pointer for the whole session, as with a mouse plugged in: one that came and
  // went with each command would take the seat's pointer away from its clients in between.
  server->m_mouse = ChildProcess::Start(server->Client(server->m_pointer, {"hold"}), &startWhy);
  // Each output shows its wallpaper once swaybg has drawn it (the pointer's picture aside).
  for (size_t i = 0; i < outputs.size(); ++i) {
    // An unreadable grab has width 0 and is simply tried again. At 1920x1080 there are 2073600
    // pixels, of which more than 2052864 must have the wallpaper's colour; the rest leaves room
    // for the pointer.
    const bool shown = WaitFor(
        [&] {
          const Image shot = server->Grab(static_cast<int>(i));
          return shot.width == outputs[i].width && shot.height == outputs[i].height &&
                 shot.Count(outputs[i].wallpaper) > shot.pixels.size() * 99 / 100;
        },
        kStart, milliseconds(50));
    if (!shown) {
      if (why) *why = "sway's output " + OutputName(static_cast<int>(i)) +
                      " does not show its wallpaper; sway's stderr:\n" + server->m_sway->Stderr();
      return nullptr;
    }
  }
  return server;
}

// The sandbox goes back to the tests' own user before the host user is removed: files of a
// removed user's id would be the next user's who gets that id, in another test beside this one,
// until the sandbox is removed.
SwayServer::~SwayServer() {
  // Clients and compositor end before the sandbox changes hands. m_user is a member, destroyed
  // only after this body, which is what keeps the order told above.
  Stop();
  m_sandbox.GiveTo(geteuid(), getegid());
}

void SwayServer::Stop() {
  // The pointer tool goes before the compositor it is connected to. Both pointers are null when
  // Start gave up early.
  if (m_mouse != nullptr) {
    m_mouse->Terminate();
    m_mouse->WaitExit(kExit);
  }
  if (m_sway != nullptr) {
    m_sway->Terminate();
    if (!m_sway->WaitExit(kExit)) m_sway->Kill();
  }
}

int SwayServer::LayoutWidth() const {
  int w = 0;
  for (const SwayOutput& o : m_outputs) w += o.width;
  return w;
}

int SwayServer::LayoutHeight() const {
  int h = 0;
  // The outputs all lie at y 0, so the tallest sets the height: 1920x1080 beside 1280x1440 makes a
  // layout of 3200x1440.
  for (const SwayOutput& o : m_outputs) h = std::max(h, o.height);
  return h;
}

ProcessOptions SwayServer::Client(const std::string& command, std::vector<std::string> args) const {
  // A command with a slash is taken as a path, which is how the copied pointer tool is run; a bare
  // name is looked up on PATH.
  const std::string program =
      command.find('/') == std::string::npos ? FindOnPath(command.c_str()) : command;
  ProcessOptions o;
  // Only root can change to the host user, so setpriv does it here; otherwise the command runs as
  // the tests' own user. setpriv wants to be told about the supplementary groups when the group
  // changes, and "--" ends its own options.
  if (geteuid() == 0) {
    o.path = FindOnPath("setpriv");
    o.args = {"--reuid=" + std::to_string(m_user.Uid()), "--regid=" + std::to_string(m_user.Gid()),
              "--clear-groups", "--", program};
    o.args.insert(o.args.end(), args.begin(), args.end());
  } else {
    o.path = program;
    o.args = std::move(args);
  }
  o.env = m_sandbox.Env();
  o.env["PATH"] = "/usr/bin:/bin";
  o.env["XDG_SESSION_TYPE"] = "wayland";
  if (!m_socket.empty()) o.env["WAYLAND_DISPLAY"] = m_socket;
  if (!m_ipc.empty()) o.env["SWAYSOCK"] = m_ipc;
  // DISPLAY stays out even when XWayland is on; an X client has to be given XDisplay() by its
  // caller.
  o.unset = {"DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW", "QRXLOGO_FORCE_D3D_FAILURE",
             "DBUS_SESSION_BUS_ADDRESS"};
  o.workdir = m_sandbox.Home();
  return o;
}

bool SwayServer::Run(const std::string& command, std::vector<std::string> args,
                     std::string* why) const {
  const RunResult r = RunProgram(Client(command, std::move(args)), kStart);
  if (r.exitCode == 0) return true;
  if (why) *why = command + " failed (" + std::to_string(r.exitCode) + "): " + r.err;
  return false;
}

Image SwayServer::Grab(int output) const {
  Image image;
  // Written by grim as the session's user, so it lies in the home that user can write to. The
  // number keeps the outputs' files apart.
  const std::string path = m_sandbox.Home() + "/grab-" + std::to_string(output) + ".png";
  if (!Run("grim", {"-o", OutputName(output), path})) return image;
  QImage shot(QString::fromStdString(path));
  std::error_code ec;
  // QImage has read the whole file by now, so it can go whether or not it could be decoded.
  fs::remove(path, ec);
  if (shot.isNull()) return image;
  shot.convertTo(QImage::Format_RGB32);
  image.width = shot.width();
  image.height = shot.height();
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    // Format_RGB32 keeps 0xff in the top byte; the mask drops it, so that a pixel compares equal
    // to a wallpaper such as 0x204080.
    const auto* row = reinterpret_cast<const std::uint32_t*>(shot.constScanLine(y));
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = row[x] & 0xFFFFFF;
  }
  return image;
}

bool SwayServer::Message(std::vector<std::string> args, std::string* why) const {
  return Run("swaymsg", std::move(args), why);
}

bool SwayServer::Key(const std::string& key, std::string* why) const {
  return Run("wtype", {"-s", "400", "-k", key}, why);
}

bool SwayServer::MoveBy(int dx, int dy, std::string* why) const {
  return Run(m_pointer, {"move", std::to_string(dx), std::to_string(dy)}, why);
}

bool SwayServer::MoveTo(int x, int y, std::string* why) const {
  // The tool takes a place together with the size it is measured in, so the whole layout's size
  // goes along. With outputs 1920 and 1280 wide, x 2000 lies 80 pixels into the second.
  return Run(m_pointer,
             {"to", std::to_string(x), std::to_string(y), std::to_string(LayoutWidth()),
              std::to_string(LayoutHeight())},
             why);
}

bool SwayServer::Click(const std::string& button, std::string* why) const {
  return Run(m_pointer, {"click", button}, why);
}

}  // namespace e2e
