/*
 * Takes one picture of an output through wlr-screencopy and blocks until it is there or the time
 * is up. CaptureOutput asks for a frame and gives its listener a Copy on its own stack; the buffer
 * event answers with shared memory and the copy request, and ready or failed ends the wait in
 * DispatchUntil. Only then do the rows go into the caller's Picture, upright and with full alpha.
 */
#include "platform/wayland/screencopy.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/wayland/connection.h"
#include "platform/wayland/shm_buffer.h"
#include "screencopy-client.h"

namespace qrx::wayland {

namespace {

struct Copy {
  wl_shm* shm = nullptr;
  zwlr_screencopy_frame_v1* frame = nullptr;
  std::unique_ptr<ShmBuffer> buffer;
  bool yInvert = false;
  bool ready = false;
  bool failed = false;
};

// The compositor dictates size and stride, so the shared memory is made to fit them. Without a
// buffer no copy is asked for and no ready would come, hence failed, which ends the wait at once.
void Buffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
            uint32_t height, uint32_t stride) {
  auto& c = *static_cast<Copy*>(data);
  if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888) {
    c.failed = true;
    return;
  }
  c.buffer = ShmBuffer::Create(c.shm, static_cast<int>(width), static_cast<int>(height),
                               static_cast<int>(stride), format);
  if (c.buffer == nullptr) {
    c.failed = true;
    return;
  }
  zwlr_screencopy_frame_v1_copy(frame, c.buffer->Buffer());
}
void Flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  static_cast<Copy*>(data)->yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void Ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
  static_cast<Copy*>(data)->ready = true;
}
void Failed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->failed = true; }

const zwlr_screencopy_frame_v1_listener kFrameListener = {Buffer, Flags, Ready, Failed};

// Reads and dispatches until done() or the deadline; false on a broken connection or time out.
template <typename Done>
bool DispatchUntil(wl_display* display, Done done, std::chrono::steady_clock::time_point deadline) {
  while (!done()) {
    if (wl_display_dispatch_pending(display) < 0) return false;
    // The dispatch may just have run the last event; polling now could wait for data that never
    // comes.
    if (done()) break;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Non-zero means events are already queued: the next turn dispatches them before it sleeps.
    if (wl_display_prepare_read(display) != 0) continue;
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      // A prepared read must be either read or cancelled. A signal lands here as well as a
      // timeout, and the loop's check of the deadline tells them apart.
      wl_display_cancel_read(display);
      continue;
    }
    if (wl_display_read_events(display) < 0) return false;
  }
  return true;
}

}  // namespace

bool CaptureOutput(Connection& connection, const Output& output, Picture* picture,
                   int timeoutMs) {
  if (connection.Screencopy() == nullptr || output.output == nullptr || picture == nullptr)
    return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Copy c;
  c.shm = connection.Shm();
  c.frame = zwlr_screencopy_manager_v1_capture_output(connection.Screencopy(), 0, output.output);
  zwlr_screencopy_frame_v1_add_listener(c.frame, &kFrameListener, &c);
  const bool answered =
      DispatchUntil(connection.Display(), [&] { return c.ready || c.failed; }, deadline);
  // The events write into c, so the frame goes before c does, whatever the outcome.
  zwlr_screencopy_frame_v1_destroy(c.frame);
  if (!answered || c.failed || !c.ready || c.buffer == nullptr) return false;

  const int w = c.buffer->Width(), h = c.buffer->Height();
  picture->width = w;
  picture->height = h;
  picture->bits.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // XRGB8888 is 0xXXRRGGBB per pixel: B, G, R, X in memory, as the device's A8R8G8B8.
  for (int y = 0; y < h; ++y) {
    // Bottom row first at a height of 1080: row 0 comes from 1079, row 1079 from 0.
    const int from = c.yInvert ? h - 1 - y : y;
    const std::uint8_t* src = c.buffer->Bits() + static_cast<std::size_t>(from) * c.buffer->Stride();
    std::uint8_t* dst = picture->bits.data() + static_cast<std::size_t>(y) * w * 4;
    std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
    // The X byte may hold anything, and Picture promises alpha 255.
    for (int x = 0; x < w; ++x) dst[x * 4 + 3] = 0xFF;
  }
  return true;
}

}  // namespace qrx::wayland
