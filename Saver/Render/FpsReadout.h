// The frame-rate readout of XScreenSaver's hacks (-fps), drawn over the picture through the
// device: white text in the lower-left corner with the frames per second, the share of the time
// spent on frames and the triangles drawn, renewed once a second. The glyphs are drawn into a
// texture once; a renewal rewrites the quads in a vertex buffer made at the start, so no frame
// allocates. Depends on the device API and Qt Gui (the font, at creation only).
#pragma once

#include "platform/d3d9/d3d9.h"

class CFpsReadout {
 public:
  static constexpr int kLines = 3;
  static constexpr int kMaxLineGlyphs = 24;

  CFpsReadout() = default;
  ~CFpsReadout() = default;
  CFpsReadout(const CFpsReadout&) = delete;
  CFpsReadout& operator=(const CFpsReadout&) = delete;

  // Draws the glyphs for a target of targetHeight pixels and makes the texture and the quad
  // buffer (texture sides rounded up to powers of two when pow2). FALSE, with nothing kept, when
  // the device refuses. Needs the application's font database (a QGuiApplication).
  BOOL Create(IDirect3DDevice9* device, UINT targetHeight, BOOL pow2, int triangles);
  void Release();
  BOOL IsCreated() const { return m_pTexture != nullptr; }

  // A frame ended at nowMs (timeGetTime) after busyMs of work; once a second has passed since the
  // last renewal, the text is renewed.
  void CountFrame(DWORD nowMs, double busyMs);
  // Draws the text, inside the scene after everything else. blending: whether alpha blending is
  // on for the rest of the frame; it is left so, as are the transforms and the other states.
  void Draw(BOOL blending);

  // (For tests) The value part of a line as last renewed ("59.9", "12.5%", "38 776").
  const char* Value(int line) const { return m_values[line]; }

 private:
  void Renew(double fps, double load);
  void WriteQuads();

  IDirect3DDevice9* m_pDevice = nullptr;  // borrowed
  CRef<IDirect3DTexture9> m_pTexture;
  CRef<IDirect3DVertexBuffer9> m_pQuads;  // declared after the texture, so it goes first
  int m_nCellWidth = 0, m_nCellHeight = 0;
  UINT m_nAtlasWidth = 0, m_nAtlasHeight = 0;
  // Glyph indices into the texture: the labels, and the characters a value is written with.
  int m_labels[kLines][kMaxLineGlyphs] = {};
  int m_labelLength[kLines] = {};
  int m_valueColumn = 0;
  int m_asciiGlyph[128] = {};
  char m_values[kLines][kMaxLineGlyphs] = {};
  UINT m_nQuadVertices = 0;
  // Since the last renewal.
  DWORD m_dwRenewedAt = 0;
  int m_nFrames = 0;
  double m_busyMs = 0;
  BOOL m_bStarted = FALSE;
};
