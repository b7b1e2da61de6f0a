/*
 * Drives an X server over one Xlib connection: fakes input, makes and changes windows, and reads
 * back their attributes, properties and pixels. Open makes the connection and the destructor
 * closes it. Methods that send input or change something on the server end with a sync, so the
 * server has processed the request by the time they return. Window searches go through
 * ViewableChildren and Info, pixel reads through Grab, and the public property setters through
 * SetProperty32, so a change to one of these reaches all that build on it.
 */
#include "xclient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>

namespace e2e {

std::string HexId(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

namespace {

// Windows vanish under the tests' feet; an X error must not end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

struct XClient::Impl {
  Display* dpy = nullptr;
};

size_t Image::Count(uint32_t rgb) const {
  size_t n = 0;
  // An exact match on 0xRRGGBB. Grab clears the top byte of each pixel, so an rgb with anything in
  // that byte would count none of a grabbed image's pixels.
  for (uint32_t p : pixels) n += p == rgb;
  return n;
}

double Image::Share(uint32_t rgb) const {
  // An empty image, which is what a failed Grab returns, has a share of 0 instead of dividing by
  // zero.
  return pixels.empty() ? 0.0 : static_cast<double>(Count(rgb)) / pixels.size();
}

bool Image::SavePpm(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : pixels) {
    // The format wants red, green, blue in that order whatever the machine's byte order: 0x336699
    // is written as the bytes 33 66 99.
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

std::unique_ptr<XClient> XClient::Open(const std::string& display, std::string* why) {
  // The handler is one for the whole process, not per connection. Xlib's default handler would
  // exit on the first request for a vanished window; with this one such calls just report failure.
  XSetErrorHandler(IgnoreXError);
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) {
    if (why) *why = "cannot open X display " + display;
    return nullptr;
  }
  int event, error, major, minor;
  // The input methods rest on XTest, so a server without it is refused here. No XClient owns the
  // connection yet, which is why it is closed by hand.
  if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    XCloseDisplay(dpy);
    if (why) *why = "X display " + display + " has no XTest extension";
    return nullptr;
  }
  auto client = std::unique_ptr<XClient>(new XClient);
  client->m = std::make_unique<Impl>();
  client->m->dpy = dpy;
  return client;
}

XClient::~XClient() {
  if (m && m->dpy) XCloseDisplay(m->dpy);
}

XWindow XClient::Root() const { return DefaultRootWindow(m->dpy); }

// Waits until the server has handled everything sent so far. False keeps the events already queued
// instead of discarding them.
void XClient::Sync() { XSync(m->dpy, False); }

namespace {

// The key named by its keysym, pressed or released through XTest; false when no key has it.
bool FakeKey(Display* dpy, const char* keysymName, bool press) {
  // Names go without the XK_ prefix, as in "Escape". Only the key is sent, with no modifiers: "A"
  // presses the same key as "a", and a capital needs Shift pressed separately.
  const KeySym sym = XStringToKeysym(keysymName);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
  if (code == 0) return false;
  XTestFakeKeyEvent(dpy, code, press ? True : False, CurrentTime);
  XSync(dpy, False);
  return true;
}

}  // namespace

bool XClient::PressKey(const char* keysymName) { return FakeKey(m->dpy, keysymName, true); }

bool XClient::ReleaseKey(const char* keysymName) { return FakeKey(m->dpy, keysymName, false); }

bool XClient::TapKey(const char* keysymName) {
  // When the press finds no key, the release is not tried.
  return PressKey(keysymName) && ReleaseKey(keysymName);
}

// X counts the wheel as buttons: 1 is the left button, 4 and 5 are one step of the wheel up and
// down.
void XClient::Click(int button) {
  XTestFakeButtonEvent(m->dpy, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(m->dpy, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
}

void XClient::MoveTo(int x, int y) {
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(m->dpy, -1, x, y, CurrentTime);
  Sync();
}

void XClient::MoveBy(int dx, int dy) {
  XTestFakeRelativeMotionEvent(m->dpy, dx, dy, CurrentTime);
  Sync();
}

void XClient::PointerPosition(int* x, int* y) {
  Window root, child;
  int wx, wy;
  unsigned mask;
  XQueryPointer(m->dpy, Root(), &root, &child, x, y, &wx, &wy, &mask);
}

// Fills info from the server's present state. When the window is gone it returns false before
// touching info. The position is relative to the parent, so for a window inside a frame it is not
// a place on the screen.
bool XClient::Info(XWindow window, WindowInfo* info) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(m->dpy, window, &attrs)) return false;
  info->id = window;
  info->x = attrs.x;
  info->y = attrs.y;
  info->width = attrs.width;
  info->height = attrs.height;
  // IsViewable needs the window and all its ancestors mapped; a mapped child of an unmapped parent
  // does not count.
  info->viewable = attrs.map_state == IsViewable;
  info->pid = 0;
  // Atoms belong to one server (Xlib caches them per connection): never keep one across tests.
  const Atom pidAtom = XInternAtom(m->dpy, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m->dpy, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    // Xlib hands out items of format 32 as longs, 8 bytes each on 64-bit systems, so the value is
    // read through a long. A window without the property keeps pid 0.
    if (format == 32 && count == 1) info->pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  XClassHint hint{};
  // Cleared first, since a caller may pass an info that still holds another window's names.
  info->wmClass.clear();
  info->wmInstance.clear();
  if (XGetClassHint(m->dpy, window, &hint)) {
    if (hint.res_class) info->wmClass = hint.res_class;
    if (hint.res_name) info->wmInstance = hint.res_name;
    XFree(hint.res_class);
    XFree(hint.res_name);
  }
  return true;
}

bool XClient::Exists(XWindow window) {
  WindowInfo info;
  return Info(window, &info);
}

// Walks down from the root with a stack of windows still to open, so it also finds windows inside
// a window manager's frame or a host. A match is recorded but not entered: with root, frame (pid
// 0), window (pid 42) and its child (pid 42), only the window is returned. Branches that
// ViewableChildren leaves out are not searched.
std::vector<WindowInfo> XClient::WindowsOfPidInTree(pid_t pid) {
  std::vector<WindowInfo> result;
  std::vector<XWindow> pending{Root()};
  while (!pending.empty()) {
    const XWindow parent = pending.back();
    pending.pop_back();
    for (const WindowInfo& w : ViewableChildren(parent)) {
      if (w.pid == pid)
        result.push_back(w);
      else
        pending.push_back(w.id);
    }
  }
  return result;
}

std::vector<WindowInfo> XClient::ViewableChildren(XWindow parent) {
  std::vector<WindowInfo> result;
  Window root, parentOut, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(m->dpy, parent, &root, &parentOut, &children, &count)) return result;
  // The server lists children from the bottom of the stack to the top, and the result keeps that
  // order. A child may vanish between the query and Info, which then fails and leaves it out.
  for (unsigned i = 0; i < count; ++i) {
    WindowInfo info;
    // Qt's helper windows are 1 x 1 (or unmapped); they are never the program's real windows.
    if (Info(children[i], &info) && info.viewable && (info.width > 1 || info.height > 1))
      result.push_back(info);
  }
  if (children) XFree(children);
  return result;
}

std::vector<WindowInfo> XClient::TopLevelWindows() { return ViewableChildren(Root()); }

// Looks only at direct children of the root. For a window nested in another, use
// WindowsOfPidInTree.
std::vector<WindowInfo> XClient::WindowsOfPid(pid_t pid) {
  std::vector<WindowInfo> result;
  for (const WindowInfo& w : TopLevelWindows())
    if (w.pid == pid) result.push_back(w);
  return result;
}

std::vector<WindowInfo> XClient::WindowsOfClass(const std::string& wmClass) {
  std::vector<WindowInfo> result;
  for (const WindowInfo& w : TopLevelWindows())
    if (w.wmClass == wmClass || w.wmInstance == wmClass) result.push_back(w);
  return result;
}

// Window 0 stands for the root, and a negative width or height reaches to the window's far edge:
// at x 10 in a window 64 wide, width -1 becomes 54. The area must lie inside the window, or the
// server refuses it and the image comes back empty.
Image XClient::Grab(XWindow window, int x, int y, int width, int height) {
  Image image;
  if (window == 0) window = Root();
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(m->dpy, window, &attrs)) return image;
  if (width < 0) width = attrs.width - x;
  if (height < 0) height = attrs.height - y;
  if (width <= 0 || height <= 0) return image;
  XImage* xi = XGetImage(m->dpy, window, x, y, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!xi) return image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  // Other layouts go through XGetPixel, which sorts out depth and byte order one pixel at a time
  // and is slower.
  const bool direct = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst;
  for (int row = 0; row < height; ++row) {
    uint32_t* out = &image.pixels[static_cast<size_t>(row) * width];
    if (direct) {
      // The usual depth-24 layout: one little-endian 32-bit word per pixel, read as it stands.
      const auto* in = reinterpret_cast<const uint32_t*>(xi->data + row * xi->bytes_per_line);
      for (int col = 0; col < width; ++col) out[col] = in[col] & 0xFFFFFF;
    } else {
      for (int col = 0; col < width; ++col)
        out[col] = static_cast<uint32_t>(XGetPixel(xi, col, row) & 0xFFFFFF);
    }
  }
  XDestroyImage(xi);
  return image;
}

uint32_t XClient::Pixel(XWindow window, int x, int y) {
  Image image = Grab(window, x, y, 1, 1);
  // No real pixel can equal this value, because Grab keeps 24 bits: white reads as 0x00FFFFFF.
  return image.pixels.empty() ? 0xFFFFFFFFu : image.pixels[0];
}

bool XClient::CursorIsBlank() {
  XFixesCursorImage* cursor = XFixesGetCursorImage(m->dpy);
  if (!cursor) return false;
  bool blank = true;
  const size_t n = static_cast<size_t>(cursor->width) * cursor->height;
  // The top 8 bits are the alpha. One pixel that is not fully transparent makes the cursor visible
  // and ends the loop.
  for (size_t i = 0; i < n && blank; ++i) blank = ((cursor->pixels[i] >> 24) & 0xFF) == 0;
  XFree(cursor);
  return blank;
}

XWindow XClient::CreateHostWindow(int x, int y, int width, int height, uint32_t rgb) {
  // The colour is the window's background, so the server paints it by itself on mapping and after
  // a resize; nothing here has to draw or answer expose events.
  const Window w = XCreateSimpleWindow(m->dpy, Root(), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, rgb);
  XStoreName(m->dpy, w, "qrx-e2e-host");
  XMapWindow(m->dpy, w);
  Sync();
  return w;
}

XWindow XClient::CreateSeeThroughWindow(int x, int y, int width, int height) {
  XSetWindowAttributes attrs{};
  // With no background the server paints nothing on mapping, and what was on the screen there
  // stays until something draws over it.
  attrs.background_pixmap = None;
  const Window w = XCreateWindow(m->dpy, Root(), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixmap, &attrs);
  XStoreName(m->dpy, w, "qrx-e2e-host");
  XMapWindow(m->dpy, w);
  Sync();
  return w;
}

XWindow XClient::CreateInputOnlyWindow(int x, int y, int width, int height) {
  XSetWindowAttributes attrs{};
  // An InputOnly window must have border width 0 and depth 0, or the server rejects it. It has no
  // pixels to grab.
  const Window w =
      XCreateWindow(m->dpy, Root(), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0, &attrs);
  XMapWindow(m->dpy, w);
  Sync();
  return w;
}

void XClient::Remap(XWindow window) {
  XUnmapWindow(m->dpy, window);
  Sync();
  XMapWindow(m->dpy, window);
  Sync();
}

void XClient::Unmap(XWindow window) {
  XUnmapWindow(m->dpy, window);
  Sync();
}

void XClient::Map(XWindow window) {
  // Under a window manager the request for a top-level window is passed on to it, and the sync
  // does not wait for its answer. A test that needs the window on screen should poll for it.
  XMapWindow(m->dpy, window);
  Sync();
}

void XClient::ResizeWindow(XWindow window, int width, int height) {
  // Both sizes must be at least 1; the server refuses 0, and the error is swallowed, leaving the
  // old size.
  XResizeWindow(m->dpy, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

void XClient::DestroyWindow(XWindow window) {
  XDestroyWindow(m->dpy, window);
  Sync();
}

void XClient::Focus(XWindow window) {
  // The window must be viewable, or the server refuses and the focus stays where it was. If the
  // window later goes away, the focus passes to its nearest viewable ancestor.
  XSetInputFocus(m->dpy, window, RevertToParent, CurrentTime);
  Sync();
}

// Makes a bar that reserves its strip of the screen: at the top when y is 0, otherwise at the
// bottom, where it should touch the screen's edge, since the strut is measured from there. The
// properties are set before the window is mapped because a window manager reads them when it takes
// the window on.
XWindow XClient::CreateDockWindow(int x, int y, int width, int height, uint32_t rgb) {
  const Window w = XCreateSimpleWindow(m->dpy, Root(), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, rgb);
  XStoreName(m->dpy, w, "qrx-e2e-dock");
  const Atom type = XInternAtom(m->dpy, "_NET_WM_WINDOW_TYPE", False);
  const Atom dock = XInternAtom(m->dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(m->dpy, w, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each strip.
  const bool top = y == 0;
  // A bar at 0, 0 of 640 x 30 gives top 30 with a strip from 0 to 639 and zeros elsewhere. The end
  // is inclusive, hence the - 1.
  const long strut[12] = {
      0, 0, top ? height : 0, top ? 0 : height,        0,           0,
      0, 0, top ? x : 0,      top ? x + width - 1 : 0, top ? 0 : x, top ? 0 : x + width - 1};
  XChangeProperty(m->dpy, w, XInternAtom(m->dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
  // Placed where it asks to be, not where the window manager would put a new window.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(m->dpy, w, &hints);
  XMapWindow(m->dpy, w);
  Sync();
  return w;
}

bool XClient::HasProperty(XWindow window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asking for a missing property also succeeds, with type None, so the type decides. A property
  // that exists but is empty counts as present.
  const bool ok =
      XGetWindowProperty(m->dpy, window, XInternAtom(m->dpy, name, False), 0, 1, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      type != None;
  if (data) XFree(data);
  return ok;
}

XWindow XClient::TransientFor(XWindow window) {
  Window owner = 0;
  return XGetTransientForHint(m->dpy, window, &owner) ? owner : 0;
}

bool XClient::HasWmState(XWindow window, const char* stateName) {
  const Atom stateAtom = XInternAtom(m->dpy, "_NET_WM_STATE", False);
  const Atom wanted = XInternAtom(m->dpy, stateName, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(m->dpy, window, stateAtom, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    // Atoms arrive as longs, like other items of format 32. At most 64 states are read.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

// May return 0 for no focus or 1 for focus that follows the pointer, neither of which is a window.
XWindow XClient::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(m->dpy, &focus, &revert);
  return focus;
}

// Copies the picture to the server in the default screen's depth, its values used as pixel values
// as they stand. The caller owns the pixmap and gives it back with FreePixmap.
XPixmap XClient::CreatePixmap(const Image& picture) {
  const int screen = DefaultScreen(m->dpy);
  const Pixmap pixmap =
      XCreatePixmap(m->dpy, Root(), static_cast<unsigned>(picture.width),
                    static_cast<unsigned>(picture.height), DefaultDepth(m->dpy, screen));
  XImage* xi = XCreateImage(m->dpy, DefaultVisual(m->dpy, screen), DefaultDepth(m->dpy, screen),
                            ZPixmap, 0, nullptr, static_cast<unsigned>(picture.width),
                            static_cast<unsigned>(picture.height), 32, 0);
  // Xlib worked out bytes_per_line from the 0 passed above. The buffer must come from malloc,
  // because XDestroyImage releases it with free.
  xi->data = static_cast<char*>(std::malloc(static_cast<size_t>(xi->bytes_per_line) * xi->height));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) XPutPixel(xi, x, y, picture.At(x, y));
  GC gc = XCreateGC(m->dpy, pixmap, 0, nullptr);
  XPutImage(m->dpy, pixmap, gc, xi, 0, 0, 0, 0, static_cast<unsigned>(picture.width),
            static_cast<unsigned>(picture.height));
  XFreeGC(m->dpy, gc);
  XDestroyImage(xi);  // frees the data too
  Sync();
  return pixmap;
}

void XClient::FreePixmap(XPixmap pixmap) {
  XFreePixmap(m->dpy, pixmap);
  Sync();
}

void XClient::PaintRoot(const Image& picture) {
  const Pixmap pixmap = CreatePixmap(picture);
  XSetWindowBackgroundPixmap(m->dpy, Root(), pixmap);
  // A new background does not show by itself; clearing makes the server paint it. A picture
  // smaller than the root repeats as tiles.
  XClearWindow(m->dpy, Root());
  XFreePixmap(m->dpy, pixmap);  // the root keeps what it needs
  Sync();
}

void XClient::SetPixmapProperty(XWindow window, const char* name, XPixmap pixmap) {
  // Pixmap 0 becomes an empty list, which SetProperty32 takes as a request to delete the property.
  SetProperty32(window, name, XA_PIXMAP,
                pixmap == 0 ? std::vector<long>{} : std::vector<long>{static_cast<long>(pixmap)});
}

void XClient::SetWindowProperty(XWindow window, const char* name, XWindow value) {
  SetProperty32(window, name, XA_WINDOW,
                value == 0 ? std::vector<long>{} : std::vector<long>{static_cast<long>(value)});
}

void XClient::SetIntegerProperty(XWindow window, const char* name, const std::vector<long>& values) {
  SetProperty32(window, name, XA_INTEGER, values);
}

// Replaces the property's whole value, or deletes it when values is empty. Items are passed as
// longs, as Xlib expects for format 32, but only their low 32 bits reach the server.
void XClient::SetProperty32(XWindow window, const char* name, unsigned long type,
                            const std::vector<long>& values) {
  const Atom atom = XInternAtom(m->dpy, name, False);
  if (values.empty())
    XDeleteProperty(m->dpy, window, atom);
  else
    XChangeProperty(m->dpy, window, atom, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
  Sync();
}

bool XClient::SendSysCommand(XWindow window, uint32_t command) {
  return SendClientMessage(window, "_QRX_WM_SYSCOMMAND", static_cast<long>(command));
}

bool XClient::SendClientMessage(XWindow window, const char* type, long value) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m->dpy, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = value;
  event.xclient.data.l[1] = 0;
  // With no event mask the event goes to the client that created the window. A nonzero status says
  // only that the event could be sent, so true does not prove that the window still existed or
  // that its client acted on it.
  const Status ok = XSendEvent(m->dpy, window, False, NoEventMask, &event);
  Sync();
  return ok != 0;
}

}  // namespace e2e
