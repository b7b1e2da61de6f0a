// Every workaround for a fault or a lack of a particular driver, each named once here with its
// reason and where it is done; the code that does it carries the name, and the table at the end
// (kDriverWorkarounds) names the test that shows each is needed. (Where Direct3D and OpenGL
// differ by design is d3d_gl_differences.h.) Depends on platform/workarounds.h.
#pragma once

#include "platform/workarounds.h"

namespace qrx::gl {

// ---- mesa-swrast-gone-window -------------------------------------------------------------------
// Mesa 22's software GLX (swrast: no GPU, or Xvfb) asks X for the size of the window it draws
// into before each frame and uses the answer unchecked. When that window does not exist (another
// program, a screen-saver host, has just destroyed it under us, or it was never made), the
// request fails and Mesa sizes its buffers from uninitialised memory: the frame then clears
// gigabytes (seconds) or corrupts the heap. Done in:
// - glx_drawable_size.cpp: the programs' own XGetGeometry, which Mesa's call reaches (the device's
//   CMakeLists.txt exports it); a failed request answers an empty size, as Mesa's EGL side does,
//   and the frame draws nothing. Every request goes on to Xlib unchanged.
// - gl_context_window.cpp: no context is made current on a window X has destroyed.
// - the framework: no window under a parent that is a pixmap (foreign.cpp) or has gone
//   (wnd_lifecycle.cpp), and no tick once the window inside another program's has gone
//   (native_window.cpp).
// Off (QRXLOGO_WORKAROUNDS_OFF), the stand-in passes every request on untouched.
inline constexpr char kMesaSwrastGoneWindow[] = "mesa-swrast-gone-window";
// Whether the process's XGetGeometry is the stand-in (the link, LTO or a change of visibility
// could drop it without a word); referenced from every program that draws into windows, which
// brings glx_drawable_size.cpp into it.
bool DrawableSizeStandInKept();

// ---- packed-depth-stencil-clear ----------------------------------------------------------------
// Where a window's depth buffer comes with 8 stencil bits beside 24 depth bits in each word (the
// server offers no 16-bit depth visual, or Qt chose the window's visual), a depth-only clear must
// keep the stencil bits, which makes a software renderer (llvmpipe) read and mask every word;
// clearing both fills whole words. Done in gl_device.cpp (Clear clears the stencil with the depth)
// and gl_window_format.cpp (the format Qt matches a visual with, which gives the packed words).
// Off, Clear clears the depth alone.
inline constexpr char kPackedDepthStencilClear[] = "packed-depth-stencil-clear";

// ---- unknown-back-buffer -----------------------------------------------------------------------
// After a swap the window's back buffer may hold anything: GLX_EXT_buffer_age is listed by
// Mesa's GLX but answers 0 after every swap, so a frame cannot be built on the one before it
// there. Where the server offers GLX_MESA_copy_sub_buffer (Mesa's drivers, software or not), the
// device shows just the changed rectangles of the back buffer with glXCopySubBufferMESA, which
// leaves it as it was; elsewhere a frame drawn only where it changed is kept in a framebuffer of
// the device's own and copied whole to the window (on llvmpipe a frame drawn there can differ by
// a level in a few pixels of the opening's filtered picture from one drawn straight into the
// window, as frames of the stretched back buffer always could). Done in gl_context_glx.cpp (the
// copy), gl_device.cpp (the choice of framebuffer) and gl_device_frame.cpp (Present). Off, a
// frame is drawn where it changed into the window's back buffer and swapped, as if the swap kept
// the rest.
inline constexpr char kUnknownBackBuffer[] = "unknown-back-buffer";

// ---- unpaced-swap ------------------------------------------------------------------------------
// Where vsync is not honoured (Xvfb, some drivers) a swap with interval 1 returns at once, and
// some report no refresh rate at all: a 1 ms frame timer would then burn the CPU and frames would
// leave unevenly. Present waits itself until a deadline on a steady grid one refresh apart, 60 Hz
// where none is reported. Done in gl_device.cpp (Present) and present_pacer.h. Off, Present swaps
// at once.
inline constexpr char kUnpacedSwap[] = "unpaced-swap";

inline constexpr TWorkaround kDriverWorkarounds[] = {
    {kMesaSwrastGoneWindow, "DrawableSize.WindowDestroyedByAnotherClientHasAnEmptySize",
     &DrawableSizeStandInKept},
    {kPackedDepthStencilClear, "bench/device: device_frame_bench --window=qt (bench/README.md)"},
    {kUnknownBackBuffer,
     "bench/peers: the X server's CPU per running frame (bench/README.md); Xvfb's swrast keeps "
     "the back buffer through a swap, so no test fails here"},
    {kUnpacedSwap, "bench/device: device, INTERVAL_DEFAULT (paced) at 59.4 frames/s under Xvfb"},
};

}  // namespace qrx::gl
