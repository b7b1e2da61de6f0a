// A recording device with the knobs the backdrop tests need: the Nth resource creation fails, the
// screen shows a pattern through a padded surface pitch with textures pre-filled by a marker, and
// the releases of textures and vertex buffers are logged in order. Depends on the recording device.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/recording/RecordingDevice.h"

class CBackdropDevice : public CRecordingDevice {
 public:
  // What a texel holds until something writes it (pattern mode).
  static constexpr DWORD kUnwritten = 0xDEADBEEF;
  // The screen's pixel at (x, y) in pattern mode: every pixel differs.
  static DWORD PatternPixel(UINT x, UINT y) { return 0xFF000000u | (y << 12) | x; }

  // The nth resource creation from now (1-based; surfaces, textures and vertex buffers alike)
  // fails.
  void FailCreation(int n) { m_nFailingCreation = m_nCreations + n; }
  // Screen surfaces get rows padded by `padding` bytes and show PatternPixel; new textures start
  // filled with kUnwritten.
  void ShowPattern(UINT padding) { m_nPadding = padding; }
  // Textures and vertex buffers log "texture" / "quad" when released.
  void LogReleases() { m_bLogReleases = true; }
  const std::vector<std::string>& Releases() const { return m_releases; }
  // Pattern surfaces not yet released to zero references.
  int LivePatternSurfaces() const {
    int n = 0;
    for (const auto& s : m_surfaces) n += s->m_nRefs > 0;
    return n;
  }

  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, void* pShared) override {
    CountCreation();
    if (m_nPadding == 0 || !ppSurface)
      return CRecordingDevice::CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface,
                                                           pShared);
    m_surfaces.push_back(std::make_unique<CPatternSurface>(Width, Height, m_nPadding));
    *ppSurface = m_surfaces.back().get();
    return D3D_OK;
  }

  HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override {
    if (m_nPadding == 0) return CRecordingDevice::GetFrontBufferData(iSwapChain, pDestSurface);
    static_cast<CPatternSurface*>(pDestSurface)->Fill();
    return D3D_OK;
  }

  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                        D3DPOOL Pool, IDirect3DTexture9** ppTexture, void* pShared) override {
    CountCreation();
    HRESULT hr = CRecordingDevice::CreateTexture(Width, Height, Levels, Usage, Format, Pool,
                                                 ppTexture, pShared);
    if (FAILED(hr)) return hr;
    if (m_nPadding > 0) MarkUnwritten(*ppTexture, Width, Height);
    if (m_bLogReleases) {
      m_textures.push_back(std::make_unique<CLoggedTexture>(*ppTexture, &m_releases));
      *ppTexture = m_textures.back().get();
    }
    return hr;
  }

  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, void* pShared) override {
    CountCreation();
    HRESULT hr =
        CRecordingDevice::CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pShared);
    if (SUCCEEDED(hr) && m_bLogReleases) {
      m_buffers.push_back(std::make_unique<CLoggedBuffer>(*ppVertexBuffer, &m_releases));
      *ppVertexBuffer = m_buffers.back().get();
    }
    return hr;
  }

 private:
  struct CPatternSurface final : IDirect3DSurface9 {
    CPatternSurface(UINT width, UINT height, UINT padding)
        : m_width(width),
          m_height(height),
          m_pitch(width * 4 + padding),
          m_bytes(size_t{m_pitch} * height, 0) {}
    void Fill() {
      for (UINT y = 0; y < m_height; ++y)
        for (UINT x = 0; x < m_width; ++x) {
          DWORD pixel = PatternPixel(x, y);
          std::memcpy(&m_bytes[size_t{y} * m_pitch + x * 4], &pixel, 4);
        }
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return m_nRefs > 0 ? --m_nRefs : 0; }
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT*, DWORD) override {
      pLockedRect->Pitch = static_cast<INT>(m_pitch);
      pLockedRect->pBits = m_bytes.data();
      return D3D_OK;
    }
    HRESULT UnlockRect() override { return D3D_OK; }

    UINT m_width, m_height, m_pitch;
    std::vector<BYTE> m_bytes;
    ULONG m_nRefs = 1;
  };

  // Forwarders that note their release before passing it on.
  struct CLoggedTexture final : IDirect3DTexture9 {
    CLoggedTexture(IDirect3DTexture9* inner, std::vector<std::string>* log)
        : m_inner(inner), m_log(log) {}
    ULONG AddRef() override { return m_inner->AddRef(); }
    ULONG Release() override {
      m_log->push_back("texture");
      return m_inner->Release();
    }
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override {
      return m_inner->LockRect(Level, pLockedRect, pRect, Flags);
    }
    HRESULT UnlockRect(UINT Level) override { return m_inner->UnlockRect(Level); }
    IDirect3DTexture9* m_inner;
    std::vector<std::string>* m_log;
  };
  struct CLoggedBuffer final : IDirect3DVertexBuffer9 {
    CLoggedBuffer(IDirect3DVertexBuffer9* inner, std::vector<std::string>* log)
        : m_inner(inner), m_log(log) {}
    ULONG AddRef() override { return m_inner->AddRef(); }
    ULONG Release() override {
      m_log->push_back("quad");
      return m_inner->Release();
    }
    HRESULT Lock(UINT Offset, UINT Size, void** ppbData, DWORD Flags) override {
      return m_inner->Lock(Offset, Size, ppbData, Flags);
    }
    HRESULT Unlock() override { return m_inner->Unlock(); }
    IDirect3DVertexBuffer9* m_inner;
    std::vector<std::string>* m_log;
  };

  void CountCreation() {
    if (++m_nCreations == m_nFailingCreation) FailNextCreations(1);
  }
  static void MarkUnwritten(IDirect3DTexture9* texture, UINT width, UINT height) {
    D3DLOCKED_RECT rect{};
    if (FAILED(texture->LockRect(0, &rect, nullptr, 0))) return;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        std::memcpy(static_cast<BYTE*>(rect.pBits) + size_t{y} * rect.Pitch + x * 4, &kUnwritten,
                    4);
    texture->UnlockRect(0);
  }

  int m_nCreations = 0;
  int m_nFailingCreation = 0;
  UINT m_nPadding = 0;
  bool m_bLogReleases = false;
  std::vector<std::string> m_releases;
  std::vector<std::unique_ptr<CPatternSurface>> m_surfaces;
  std::vector<std::unique_ptr<CLoggedTexture>> m_textures;
  std::vector<std::unique_ptr<CLoggedBuffer>> m_buffers;
};
