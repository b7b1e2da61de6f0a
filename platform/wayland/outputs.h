// An output as the compositor describes it: wl_output for its mode and scale, xdg-output for its
// name and its place in the desktop's layout. Depends on libwayland-client.
#pragma once

#include <cstdint>
#include <string>

struct wl_output;
struct zxdg_output_v1;
struct zxdg_output_manager_v1;

namespace qrx::wayland {

class Connection;

struct Output {
  Connection* connection = nullptr;
  std::uint32_t global = 0;  // its name in the registry
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  std::string name;              // "HEADLESS-1", "DP-2"; empty until told
  int width = 0, height = 0;     // the current mode, in pixels
  int x = 0, y = 0;              // its place in the layout (logical)
  int logicalWidth = 0, logicalHeight = 0;  // its size there, 0 until xdg-output says
  int scale = 1;
  bool wlDone = false, xdgDone = false;  // each object has said all it has to say once
  bool announced = false;                // the connection has passed it on as ready
};

// Listens to the output's wl_output.
void ListenToOutput(Output& output);
// Makes its xdg-output and listens to it.
void DescribeOutput(Output& output, zxdg_output_manager_v1* manager);
// Destroys its protocol objects.
void ReleaseOutput(Output& output);

}  // namespace qrx::wayland
