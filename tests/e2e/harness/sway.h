// A Wayland session of a test's own under Debian's sway on its headless backend (pixman, no GPU),
// run as the host user (sway refuses root) in the test's sandbox, with outputs of known sizes
// and wallpapers; its clients started as that user, each output read with its own grim call,
// keys typed with wtype and the pointer moved with the harness's virtual pointer. Depends on the
// harness and Qt Gui (for grim's PNG files).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/host_user.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/xclient.h"

namespace e2e {

struct SwayOutput {
  int width = 1920, height = 1080;
  std::uint32_t wallpaper = 0x204080;  // 0xRRGGBB, drawn by swaybg
};

class SwayServer {
 public:
  // Why a sway session cannot be had here (a package missing); empty when it can.
  static std::string Missing();
  // The outputs side by side from the left, named HEADLESS-1, HEADLESS-2...; null (with the
  // reason) when sway does not come up or grim cannot read its outputs.
  // With xwayland, sway starts XWayland at its first X client, as a desktop's sway does.
  static std::unique_ptr<SwayServer> Start(const std::vector<SwayOutput>& outputs,
                                           const Sandbox& sandbox, std::string* why = nullptr,
                                           bool xwayland = false);
  ~SwayServer();
  SwayServer(const SwayServer&) = delete;
  SwayServer& operator=(const SwayServer&) = delete;

  static std::string OutputName(int index) { return "HEADLESS-" + std::to_string(index + 1); }
  const std::string& WaylandDisplay() const { return m_socket; }
  // XWayland's ":N" (empty without XWayland), for DISPLAY.
  const std::string& XDisplay() const { return m_xDisplay; }
  // The layout's size (the outputs side by side), for absolute pointer moves.
  int LayoutWidth() const;
  int LayoutHeight() const;

  // The command (found on PATH, or a path) as the session's user, with what a sway session gives
  // its clients: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, XDG_SESSION_TYPE, the sandbox's home, no X.
  ProcessOptions Client(const std::string& command, std::vector<std::string> args) const;
  // Runs a client to its end; true when it exited 0 (else its stderr in *why).
  bool Run(const std::string& command, std::vector<std::string> args,
           std::string* why = nullptr) const;

  // What the output shows now (grim -o); empty when it cannot be read.
  Image Grab(int output) const;
  // swaymsg with the arguments.
  bool Message(std::vector<std::string> args, std::string* why = nullptr) const;
  // A key pressed and released (wtype -s 400 -k KEY: the pause keeps the first key from being
  // lost).
  bool Key(const std::string& key, std::string* why = nullptr) const;
  // The virtual pointer: a relative move, an absolute place in the layout, a left click.
  bool MoveBy(int dx, int dy, std::string* why = nullptr) const;
  bool MoveTo(int x, int y, std::string* why = nullptr) const;
  bool Click(const std::string& button = "left", std::string* why = nullptr) const;

  // Ends the compositor (SIGTERM) and waits for it: its clients see the connection break.
  void Stop();

  const HostUser& User() const { return m_user; }

 private:
  explicit SwayServer(const Sandbox& sandbox) : m_sandbox(sandbox) {}
  const Sandbox& m_sandbox;
  HostUser m_user;
  std::vector<SwayOutput> m_outputs;
  std::unique_ptr<ChildProcess> m_sway;
  std::unique_ptr<ChildProcess> m_mouse;
  std::string m_pointer;  // the pointer tool, copied where the host user can reach it
  std::string m_socket;
  std::string m_ipc;
  std::string m_xDisplay;
  std::string m_log;
};

}  // namespace e2e
