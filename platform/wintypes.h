// The few Windows base types that the device layer and the framework share.
// Depends on nothing but the standard library (and names Qt's QWindow, forward declared).
#pragma once

#include <cstdint>

class QWindow;
namespace qrx::wayland {
class DrawSurface;
}

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using FLOAT = float;
using HRESULT = std::int32_t;
using COLORREF = DWORD;  // 0x00BBGGRR
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

// A native window as the device sees it. The framework's windows implement it; the device only
// needs the Qt window whose OpenGL surface it draws into, or the Wayland surface of ours.
struct HWND__ {
  // The on-screen window to render into, or null when the window has no surface of its own.
  virtual QWindow* SurfaceWindow() = 0;
  // A surface on the program's own Wayland connection (the native saver), or null.
  virtual qrx::wayland::DrawSurface* WaylandSurface() { return nullptr; }

 protected:
  ~HWND__() = default;
};
using HWND = HWND__*;

constexpr BYTE GetRValue(COLORREF rgb) { return static_cast<BYTE>(rgb & 0xFF); }
constexpr BYTE GetGValue(COLORREF rgb) { return static_cast<BYTE>((rgb >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF rgb) { return static_cast<BYTE>((rgb >> 16) & 0xFF); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
