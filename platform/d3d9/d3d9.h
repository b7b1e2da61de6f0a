// The Direct3D 9 interfaces the saver draws through: only the methods it calls.
// Implemented over OpenGL 3.3 core (Direct3DCreate9) and by a recording device for tests.
#pragma once

#include <utility>

#include "d3d9types.h"

// Reference counting as in COM: a new object starts with one reference; the last Release
// destroys it.
struct ID3DUnknown {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~ID3DUnknown() = default;
};

// (Our own) Holds one reference to a device object and gives it up exactly once: on Reset, when
// a new object is received in its place, or when the holder goes. Move-only; empty by default.
// It converts to the plain pointer, so it passes wherever the object is only used.
template <class T>
class CRef {
 public:
  CRef() = default;
  explicit CRef(T* object) : m_p(object) {}  // takes over a reference the caller holds
  CRef(CRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  CRef& operator=(CRef&& other) noexcept {
    if (this != &other) {
      Reset();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }
  CRef(const CRef&) = delete;
  CRef& operator=(const CRef&) = delete;
  ~CRef() { Reset(); }

  T* operator->() const { return m_p; }
  operator T*() const { return m_p; }

  // Releases what it holds, if anything.
  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // For the out parameter of a Create call: releases what it holds and lends its slot.
  T** Receive() {
    Reset();
    return &m_p;
  }
  // After the call that filled Receive(): whether it succeeded with an object. What a failed call
  // left in the slot is forgotten, never released.
  bool Received(HRESULT hr) {
    if (FAILED(hr)) m_p = nullptr;
    return m_p != nullptr;
  }
  // Hands the reference to the caller, who then releases it.
  T* Detach() { return std::exchange(m_p, nullptr); }

 private:
  T* m_p = nullptr;
};

struct IDirect3DVertexBuffer9 : ID3DUnknown {
  // SizeToLock 0 with OffsetToLock 0 locks the whole buffer.
  virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  virtual HRESULT Unlock() = 0;
};

struct IDirect3DSurface9 : ID3DUnknown {
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DBaseTexture9 : ID3DUnknown {};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                           DWORD Flags) = 0;
  virtual HRESULT UnlockRect(UINT Level) = 0;
};

struct IDirect3DDevice9 : ID3DUnknown {
  // Frame
  virtual HRESULT Clear(DWORD Count, const RECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                        DWORD Stencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                          const void* pDirtyRegion) = 0;

  // States
  virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) = 0;
  virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) = 0;
  virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
  virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;

  // Drawing
  virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                  UINT OffsetInBytes, UINT Stride) = 0;
  virtual HRESULT SetFVF(DWORD FVF) = 0;
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                UINT PrimitiveCount) = 0;

  // Resources
  virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer9** ppVertexBuffer,
                                     void* pSharedHandle) = 0;
  virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DTexture9** ppTexture,
                                void* pSharedHandle) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                              void* pSharedHandle) = 0;
  // Copies what the primary screen shows (not this device's frame) into a system-memory
  // A8R8G8B8 surface of the screen's size.
  virtual HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) = 0;

  // (Our extension) Copies the back buffer as last drawn into an A8R8G8B8 system-memory
  // surface of the back buffer's size: for snapshots and tests, not used by the saver itself.
  virtual HRESULT GetBackBufferData(IDirect3DSurface9* pDestSurface) = 0;

  // (Our extension) Gives the back buffer a new size, 0 taking the window's size now (as
  // CreateDevice does); the viewport follows, every state and resource stays. A window whose size
  // changes keeps its picture sharp instead of stretched. Direct3D 9 does this through Reset,
  // which loses the default-pool resources and the states; OpenGL loses nothing. Not inside
  // BeginScene/EndScene.
  virtual HRESULT ResizeBackBuffer(UINT Width, UINT Height) = 0;
};

struct IDirect3D9 : ID3DUnknown {
  virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                               DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

// The OpenGL implementation. Returns null when OpenGL cannot be loaded at all.
// A device made with hFocusWindow null renders offscreen (EGL, no X server needed) into a back
// buffer of BackBufferWidth x BackBufferHeight; otherwise it renders into the window's surface.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);
