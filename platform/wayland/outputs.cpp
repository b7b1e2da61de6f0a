/*
 * Fills an Output from the events of its wl_output and xdg-output, and reports it to its
 * Connection once both have finished their first description. Connection binds the wl_output, then
 * calls ListenToOutput and, when the manager is known, DescribeOutput. The handlers store into the
 * Output passed as their data pointer, so it must stay at its address until ReleaseOutput.
 */
#include "platform/wayland/outputs.h"

#include <wayland-client.h>

#include "platform/wayland/connection.h"
#include "xdg-output-unstable-v1-client.h"

namespace qrx::wayland {

namespace {

void Ready(Output& o) {
  // Without an xdg-output the wl_output's word is enough; with one, whichever done comes last
  // triggers the report. Repeated calls are harmless, as OutputReady passes an output on once.
  if (o.wlDone && (o.xdg == nullptr || o.xdgDone)) o.connection->OutputReady(o);
}

void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
              const char*, int32_t) {}
void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // A compositor may list other modes as well, which must not overwrite the current size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto& o = *static_cast<Output*>(data);
  o.width = width;
  o.height = height;
}
void Done(void* data, wl_output*) {
  auto& o = *static_cast<Output*>(data);
  o.wlDone = true;
  Ready(o);
}
void Scale(void* data, wl_output*, int32_t factor) {
  static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
}
void Name(void*, wl_output*, const char*) {}
void Description(void*, wl_output*, const char*) {}

// Name and Description come only from version 4, while Connection binds 3 at most; the name is
// taken from xdg-output.
const wl_output_listener kOutputListener = {Geometry, Mode, Done, Scale, Name, Description};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto& o = *static_cast<Output*>(data);
  o.x = x;
  o.y = y;
}
void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  static_cast<Output*>(data)->logicalWidth = width;
  static_cast<Output*>(data)->logicalHeight = height;
}
void XdgDone(void* data, zxdg_output_v1*) {
  auto& o = *static_cast<Output*>(data);
  // Version 3 of xdg-output deprecates this event, so Connection's limit of 2 for the manager is
  // what lets Ready wait for it.
  o.xdgDone = true;
  Ready(o);
}
void XdgName(void* data, zxdg_output_v1*, const char* name) {
  static_cast<Output*>(data)->name = name != nullptr ? name : "";
}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgListener = {LogicalPosition, LogicalSize, XdgDone, XdgName,
                                              XdgDescription};

}  // namespace

void ListenToOutput(Output& output) {
  wl_output_add_listener(output.output, &kOutputListener, &output);
}

void DescribeOutput(Output& output, zxdg_output_manager_v1* manager) {
  output.xdg = zxdg_output_manager_v1_get_xdg_output(manager, output.output);
  zxdg_output_v1_add_listener(output.xdg, &kXdgListener, &output);
}

void ReleaseOutput(Output& output) {
  if (output.xdg != nullptr) zxdg_output_v1_destroy(output.xdg);
  output.xdg = nullptr;
  if (output.output == nullptr) return;
  // The release request exists from version 3; on an older output only the client's proxy can be
  // destroyed.
  if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(output.output);
  else
    wl_output_destroy(output.output);
  output.output = nullptr;
}

}  // namespace qrx::wayland
