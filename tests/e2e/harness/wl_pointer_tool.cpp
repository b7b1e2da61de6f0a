// The tests' pointer on a wlroots compositor: a virtual pointer (wlr-virtual-pointer) on the
// compositor's seat, moved and clicked from the command line, since no Debian tool moves the
// pointer under Wayland without /dev/uinput. Each command ends with a round trip, so what it did
// has reached the compositor when the tool exits.
//   qrx_wl_pointer move DX DY                    relative motion, in pixels
//   qrx_wl_pointer to X Y WIDTH HEIGHT           absolute, within the layout of that size
//   qrx_wl_pointer click [left|right|middle]     a press and a release
//   qrx_wl_pointer hold                          a pointer that stays until the tool is ended: the
//                                                seat keeps a pointer between the commands, as a
//                                                desktop with a mouse does
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "virtual-pointer-client.h"

namespace {

wl_seat* g_seat = nullptr;
zwlr_virtual_pointer_manager_v1* g_manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && g_seat == nullptr)
    g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener = {Global, GlobalRemove};

int Usage() {
  std::fprintf(stderr, "usage: qrx_wl_pointer move DX DY | to X Y W H | click [BUTTON] | hold\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "qrx_wl_pointer: no compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, nullptr);
  wl_display_roundtrip(display);
  if (g_manager == nullptr) {
    std::fprintf(stderr, "qrx_wl_pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
  const uint32_t time = 0;
  if (command == "move" && argc == 4) {
    zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_double(std::atof(argv[2])),
                                   wl_fixed_from_double(std::atof(argv[3])));
  } else if (command == "to" && argc == 6) {
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer, time, static_cast<uint32_t>(std::atoi(argv[2])),
        static_cast<uint32_t>(std::atoi(argv[3])), static_cast<uint32_t>(std::atoi(argv[4])),
        static_cast<uint32_t>(std::atoi(argv[5])));
  } else if (command == "click" && argc <= 3) {
    const std::string which = argc == 3 ? argv[2] : "left";
    // The kernel's codes: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
    const uint32_t button = which == "right" ? 0x111 : which == "middle" ? 0x112 : 0x110;
    zwlr_virtual_pointer_v1_button(pointer, time, button, 1);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, time, button, 0);
  } else if (command == "hold" && argc == 2) {
    wl_display_roundtrip(display);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
  } else {
    return Usage();
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g_manager);
  if (g_seat != nullptr) wl_seat_destroy(g_seat);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
