/*
 * Copies pixels of a window or of the root into a caller's picture of 32-bit pixels, every one
 * made opaque. The public functions check the arguments and choose the rectangle; the clipped grab
 * then checks the pixel format, blackens what lies outside the drawable and reads the rest in
 * strips. Strips come through shared memory when the server can attach it, otherwise over the
 * socket. On false the picture may be partly written and should not be used.
 */
#include "platform/x11/grab.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/x11/display.h"
#include "platform/x11/monitors.h"
#include "platform/x11/windows.h"

namespace qrx::x11 {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

struct Area {
  int x, y, width, height;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Rectangles that do not meet give a zero or negative size, which Empty() catches: 0 to 100
// against 150 to 200 gives left 150 and width -50.
Area Intersect(const Area& a, const Area& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return Area{left, top, right - left, bottom - top};
}

const xcb_screen_t* FirstScreen(xcb_connection_t* c) {
  const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem > 0 ? it.data : nullptr;
}

// X's pixels at this depth are the bytes B, G, R, x in memory: 32 bits each, least significant
// byte first, and the screen's channel masks those of A8R8G8B8.
bool IsBgrx(xcb_connection_t* c, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
    return false;
  bool bits32 = false;
  // Depth is not the storage size: pixels of depth 24 may be packed in 24 bits, which the copy
  // loops, stepping four bytes, could not read.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
    if (f.data->depth == depth) bits32 = f.data->bits_per_pixel == 32;
  const xcb_screen_t* screen = FirstScreen(c);
  if (!bits32 || screen == nullptr) return false;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      // The masks are those of the root's visual, whatever the drawable, because a geometry reply
      // gives a depth but no visual.
      if (v.data->visual_id != screen->root_visual) continue;
      return v.data->red_mask == 0xFF0000u && v.data->green_mask == 0x00FF00u &&
             v.data->blue_mask == 0x0000FFu;
    }
  }
  return false;
}

// A width of zero or less writes nothing, so callers need not test for an empty margin. memcpy
// also allows rows that are not aligned for 32-bit access.
void FillBlack(unsigned char* row, int width) {
  for (int x = 0; x < width; ++x) std::memcpy(row + x * 4, &kOpaque, 4);
}

// The one copy: X's rows into the picture's, each pixel made opaque on the way (X leaves the
// fourth byte undefined at depth 24).
void CopyOpaque(const unsigned char* src, int width, int height, unsigned char* dst, int pitch) {
  // X pads rows to 32 bits at most, so rows of 32-bit pixels have no gap between them.
  const size_t srcPitch = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = src + y * srcPitch;
    unsigned char* d = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, s + x * 4, 4);
      p |= kOpaque;
      std::memcpy(d + x * 4, &p, 4);
    }
  }
}

bool HasSharedMemory(xcb_connection_t* c) {
  static xcb_connection_t* checked = nullptr;
  static bool has = false;
  // The answer is kept for the last connection asked about, so repeated grabs skip the round trip.
  if (checked == c) return has;
  checked = c;
  has = false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (ext != nullptr && ext->present) {
    xcb_shm_query_version_reply_t* v =
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    has = v != nullptr;
    std::free(v);
  }
  return has;
}

// The area travels in strips of about 64 KiB through one small buffer: a fresh page costs more
// than copying it (about 50 ms for the 8 MB of a 1080p picture here), and a strip's buffer is
// reused, so a grab touches almost no fresh memory.
constexpr size_t kStripBytes = 64 * 1024;

int StripRows(int width) {
  // At 1920 pixels a row takes 7680 bytes and a strip holds 8 rows. Past 16384 pixels the division
  // gives 0, and the minimum of one row keeps ReadArea's loop moving. The width must not be zero.
  return std::max(1, static_cast<int>(kStripBytes / (static_cast<size_t>(width) * 4)));
}

// The server writes each strip into a segment shared with us: no pixel crosses the socket.
class SharedStrip {
 public:
  // Any failure leaves m_addr null, which Attached() reports, and the caller then reads over the
  // socket.
  SharedStrip(xcb_connection_t* c, size_t bytes) : m_c(c) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return;
    void* addr = shmat(id, nullptr, 0);
    if (addr != reinterpret_cast<void*>(-1)) {
      const xcb_shm_seg_t seg = xcb_generate_id(c);
      // The check waits for the server's answer, so the server has attached or refused before the
      // segment is marked for removal below. The last argument, 0, asks for a writable attachment,
      // since the server is the one that writes.
      xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, 0));
      if (error == nullptr) {
        m_seg = seg;
        m_addr = static_cast<unsigned char*>(addr);
      } else {
        shmdt(addr);  // a remote server cannot attach it
      }
      std::free(error);
    }
    // Marked for removal at once, so it goes when both sides have let go, however the run ends.
    shmctl(id, IPC_RMID, nullptr);
  }
  ~SharedStrip() {
    if (m_addr == nullptr) return;
    // The server's side is detached first, and the flush sends that request now; left in xcb's
    // buffer, it would keep the segment alive after our side has let go.
    xcb_shm_detach(m_c, m_seg);
    xcb_flush(m_c);
    shmdt(m_addr);
  }
  SharedStrip(const SharedStrip&) = delete;
  SharedStrip& operator=(const SharedStrip&) = delete;

  bool Attached() const { return m_addr != nullptr; }
  // Waiting for the reply means the server has finished writing, so the pixels can be copied and
  // the next strip can reuse the segment from offset 0. The strip must fit the size given to the
  // constructor.
  bool Read(xcb_drawable_t drawable, const Area& a, unsigned char* dst, int pitch) {
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        m_c,
        xcb_shm_get_image(m_c, drawable, static_cast<std::int16_t>(a.x),
                          static_cast<std::int16_t>(a.y), static_cast<std::uint16_t>(a.width),
                          static_cast<std::uint16_t>(a.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          m_seg, 0),
        &error);
    const bool ok = reply != nullptr && error == nullptr;
    if (ok) CopyOpaque(m_addr, a.width, a.height, dst, pitch);
    std::free(reply);
    std::free(error);
    return ok;
  }

 private:
  xcb_connection_t* m_c;
  xcb_shm_seg_t m_seg = 0;
  unsigned char* m_addr = nullptr;
};

bool ReadThroughRequest(xcb_connection_t* c, xcb_drawable_t drawable, const Area& a,
                        unsigned char* dst, int pitch) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(a.x),
                    static_cast<std::int16_t>(a.y), static_cast<std::uint16_t>(a.width),
                    static_cast<std::uint16_t>(a.height), ~0u),
      &error);
  std::free(error);
  // CopyOpaque reads exactly width * height * 4 bytes, so a shorter reply is refused.
  const bool ok = reply != nullptr && static_cast<size_t>(xcb_get_image_data_length(reply)) >=
                                          static_cast<size_t>(a.width) * a.height * 4;
  if (ok) CopyOpaque(xcb_get_image_data(reply), a.width, a.height, dst, pitch);
  std::free(reply);
  return ok;
}

// The area (inside the drawable) into dst, strip by strip.
bool ReadArea(xcb_connection_t* c, xcb_drawable_t drawable, const Area& a, unsigned char* dst,
              int pitch) {
  // A width of 1366 gives 11 rows a strip, so 768 rows take 70 strips, the last with 9. The buffer
  // is sized for a full strip and serves them all.
  const int rows = StripRows(a.width);
  std::optional<SharedStrip> shared;
  if (HasSharedMemory(c)) {
    shared.emplace(c, static_cast<size_t>(rows) * a.width * 4);
    if (!shared->Attached()) shared.reset();
  }
  for (int top = 0; top < a.height; top += rows) {
    const Area strip{a.x, a.y + top, a.width, std::min(rows, a.height - top)};
    unsigned char* out = dst + static_cast<std::ptrdiff_t>(top) * pitch;
    const bool ok = shared ? shared->Read(drawable, strip, out, pitch)
                           : ReadThroughRequest(c, drawable, strip, out, pitch);
    // Earlier strips are already in dst when a later one fails. Each strip is a separate request,
    // so a changing screen may show different moments in one picture.
    if (!ok) return false;
  }
  return true;
}

// The area of the drawable inside clip (drawable coordinates) into the picture of the whole area;
// what lies outside is black.
bool GrabClipped(xcb_connection_t* c, xcb_drawable_t drawable, const Area& area, Area clip,
                 unsigned char* bits, int pitch) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr);
  // There is no reply when the drawable no longer exists.
  if (geometry == nullptr) return false;
  const Area whole{0, 0, geometry->width, geometry->height};
  const std::uint8_t depth = geometry->depth;
  std::free(geometry);
  if (!IsBgrx(c, depth)) return false;

  // X rejects an image request that reaches outside the drawable, so the area is cut to it before
  // anything is read. If nothing is left, the call fails with bits untouched.
  const Area inside = Intersect(Intersect(area, clip), whole);
  if (inside.Empty()) return false;
  for (int y = 0; y < area.height; ++y) {
    unsigned char* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    const int ry = area.y + y;
    if (ry < inside.y || ry >= inside.y + inside.height) {
      FillBlack(row, area.width);
      continue;
    }
    // Only the margins are blackened, as ReadArea fills the rest. For an area from x -10 with
    // width 100, on a drawable wide enough, inside starts at 0 with width 90: 10 black pixels on
    // the left, right is 100 and no margin follows.
    FillBlack(row, inside.x - area.x);
    const int right = inside.x - area.x + inside.width;
    FillBlack(row + right * 4, area.width - right);
  }
  // The first pixel read goes to its own place in the picture: with area.y at -5 and inside.y at
  // 0, that is row 5.
  unsigned char* dst = bits + static_cast<std::ptrdiff_t>(inside.y - area.y) * pitch +
                       static_cast<std::ptrdiff_t>(inside.x - area.x) * 4;
  return ReadArea(c, drawable, inside, dst, pitch);
}

// Nearest pixel by pixel centres: the same size copies pixel for pixel.
void Scale(const unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int pitch,
           int width, int height) {
  for (int y = 0; y < height; ++y) {
    // Takes the source row under the centre of the output row: 4 rows into 2 picks rows 1 and 3,
    // and 2 into 4 picks 0, 0, 1, 1. The result stays below srcHeight, so no read passes the end.
    const long long sy = (2LL * y + 1) * srcHeight / (2LL * height);
    const unsigned char* row = src + sy * srcWidth * 4;
    unsigned char* out = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const long long sx = (2LL * x + 1) * srcWidth / (2LL * width);
      std::memcpy(out + x * 4, row + sx * 4, 4);
    }
  }
}

bool ValidPicture(const unsigned char* bits, int pitch, int width, int height) {
  // The size limit keeps width * 4 within int and the size within the 16-bit fields of an X
  // request. The pitch test also rules out negative pitches.
  return bits != nullptr && width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
         pitch >= width * 4;
}

}  // namespace

bool GrabArea(std::uint32_t drawable, int x, int y, int width, int height, unsigned char* bits,
              int pitch) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || drawable == 0 || !ValidPicture(bits, pitch, width, height)) return false;
  const Area area{x, y, width, height};
  // The area is its own clip, so only the drawable's edges cut it.
  return GrabClipped(c, drawable, area, area, bits, pitch);
}

bool GrabAreaScaled(std::uint32_t drawable, int x, int y, int width, int height,
                    unsigned char* bits, int pitch, int outWidth, int outHeight) {
  // At equal size the pixels go straight to bits, without the temporary picture.
  if (width == outWidth && height == outHeight)
    return GrabArea(drawable, x, y, width, height, bits, pitch);
  // The source size is checked before the allocation, where a negative number would turn into a
  // huge size_t.
  if (!ValidPicture(bits, pitch, outWidth, outHeight) || width <= 0 || height <= 0 ||
      width > 32767 || height > 32767)
    return false;
  std::vector<unsigned char> part(static_cast<size_t>(width) * height * 4);
  if (!GrabArea(drawable, x, y, width, height, part.data(), width * 4)) return false;
  Scale(part.data(), width, height, bits, pitch, outWidth, outHeight);
  return true;
}

bool GrabUnderWindow(std::uint32_t window, unsigned char* bits, int pitch, int width, int height) {
  ScreenRect under;
  // The connection is tested separately because IsXWayland() is also false without one. The root's
  // image includes the windows shown on it, so a window already on screen is itself in the
  // picture.
  if (Connection() == nullptr || IsXWayland() || !WindowRootRect(window, &under)) return false;
  return GrabAreaScaled(Root(), under.x, under.y, under.width, under.height, bits, pitch, width,
                        height);
}

bool GrabPrimaryMonitor(unsigned char* bits, int pitch, int width, int height) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || !ValidPicture(bits, pitch, width, height) || IsXWayland()) return false;
  ScreenRect m;
  // A difference of one pixel is accepted and not scaled. For a picture 1921 wide on a 1920
  // monitor, the clip leaves the extra column black instead of showing the neighbouring monitor;
  // at 1919 the last column is left out.
  if (!PrimaryMonitor(&m) || std::abs(width - m.width) > 1 || std::abs(height - m.height) > 1)
    return false;
  return GrabClipped(c, Root(), Area{m.x, m.y, width, height}, Area{m.x, m.y, m.width, m.height},
                     bits, pitch);
}

}  // namespace qrx::x11
