/*
 * Shows lines of text over the picture: a frame rate, a load and a triangle count. Create paints
 * the glyphs into one row of equal cells in a texture, and a glyph's place in that row is the
 * index used from then on. CountFrame gathers frames and working time and hands their averages to
 * Renew, which rewrites the values and has WriteQuads lay out the whole text again. Draw only puts
 * the finished quads on the screen. Until Create has succeeded, and after Release, CountFrame and
 * Draw do nothing.
 */
#include "FpsReadout.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "SceneStates.h"
#include "Saver/Resources.h"
#include "platform/d3dx9/d3dx9math.h"

namespace {

struct TGlyphVertex {
  float x, y, z;
  D3DCOLOR diffuse;
  float u, v;
};
constexpr DWORD kGlyphFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Room for the fullest text, two triangles a character: 3 lines * 24 characters * 6 vertices =
// 432.
constexpr UINT kMaxQuadVertices = CFpsReadout::kLines * CFpsReadout::kMaxLineGlyphs * 6;
constexpr const char* const kLabels[CFpsReadout::kLines] = {kFpsLabel, kLoadLabel, kTrianglesLabel};
// What the values are written with, besides the labels' letters.
constexpr char kValueCharacters[] = "0123456789.% ";
constexpr DWORD kRenewalMs = 1000;

// "38776" as "38 776": Latvian groups thousands with a space.
void FormatCount(char* out, size_t size, int n) {
  // The lower groups are padded with zeros, so 1005 gives "1 005" and 1234567 gives "1 234 567".
  if (n >= 1000000)
    std::snprintf(out, size, "%d %03d %03d", n / 1000000, n / 1000 % 1000, n % 1000);
  else if (n >= 1000)
    std::snprintf(out, size, "%d %03d", n / 1000, n % 1000);
  else
    std::snprintf(out, size, "%d", n);
}

}  // namespace

// IsCreated looks at the texture alone, so each failure after the texture is made must reset it,
// or CountFrame and Draw would go on with a half-made readout.
BOOL CFpsReadout::Create(IDirect3DDevice9* device, UINT targetHeight, BOOL pow2, int triangles) {
  Release();
  if (!device) return FALSE;

  // XScreenSaver's readout is a bold monospace face of about 1/36 of a full-HD screen's height.
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setBold(true);
  // A height of 720 gives 20 pixels; 1080 would give 30 and is held at 22, and anything below 360
  // gets 10.
  font.setPixelSize(std::clamp(static_cast<int>(targetHeight) / 36, 10, 22));
  const QFontMetrics metrics(font);

  // The glyphs: every letter of the labels and every character a value uses, once each.
  QString glyphs;
  auto add = [&glyphs](QChar c) {
    if (!glyphs.contains(c)) glyphs.append(c);
  };
  for (const char* label : kLabels)
    for (QChar c : QString::fromUtf8(label)) add(c);
  for (const char* c = kValueCharacters; *c; ++c) add(QLatin1Char(*c));

  m_nCellWidth = 0;
  // The widest advance sets the cell for all, so the columns stay even if the font found is not
  // monospace.
  for (QChar c : glyphs) m_nCellWidth = std::max(m_nCellWidth, metrics.horizontalAdvance(c));
  m_nCellHeight = metrics.height();
  const UINT width = static_cast<UINT>(m_nCellWidth * glyphs.size());
  const UINT height = static_cast<UINT>(m_nCellHeight);
  // Only the texture grows, for example from 300 to 512; the cells keep their size at its left
  // edge, so texture coordinates must be divided by the atlas size and not by the width of the
  // row.
  m_nAtlasWidth = pow2 ? std::bit_ceil(width) : width;
  m_nAtlasHeight = pow2 ? std::bit_ceil(height) : height;

  QImage coverage(static_cast<int>(m_nAtlasWidth), static_cast<int>(m_nAtlasHeight),
                  QImage::Format_Grayscale8);
  // A new QImage holds undefined pixels; zero makes whatever no glyph covers transparent.
  coverage.fill(0);
  {
    // The painter's block ends before the pixels are read, so that its drawing is finished by
    // then.
    QPainter painter(&coverage);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < glyphs.size(); ++i) {
      painter.drawText(QRect(i * m_nCellWidth, 0, m_nCellWidth, m_nCellHeight), Qt::AlignCenter,
                       QString(glyphs[i]));
    }
  }

  // A texture in the default pool can be locked only if it is dynamic.
  if (!m_pTexture.Received(device->CreateTexture(m_nAtlasWidth, m_nAtlasHeight, 1, D3DUSAGE_DYNAMIC,
                                                 D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                 m_pTexture.Receive(), nullptr)))
    return FALSE;
  D3DLOCKED_RECT texels{};
  if (FAILED(m_pTexture->LockRect(0, &texels, nullptr, 0))) {
    m_pTexture.Reset();
    return FALSE;
  }
  // White everywhere; the glyphs' coverage is the alpha.
  for (UINT y = 0; y < m_nAtlasHeight; ++y) {
    // Pitch is in bytes and may exceed the width times four, so the row's start is found in bytes
    // before the cast.
    auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(texels.pBits) +
                                         static_cast<ptrdiff_t>(y) * texels.Pitch);
    const uchar* alpha = coverage.constScanLine(static_cast<int>(y));
    for (UINT x = 0; x < m_nAtlasWidth; ++x) row[x] = (DWORD{alpha[x]} << 24) | 0x00FFFFFF;
  }
  m_pTexture->UnlockRect(0);

  if (!m_pQuads.Received(device->CreateVertexBuffer(kMaxQuadVertices * sizeof(TGlyphVertex), 0,
                                                    kGlyphFVF, D3DPOOL_DEFAULT, m_pQuads.Receive(),
                                                    nullptr))) {
    m_pTexture.Reset();
    return FALSE;
  }

  // -1 marks a character without a glyph, which WriteQuads leaves out.
  std::fill(std::begin(m_asciiGlyph), std::end(m_asciiGlyph), -1);
  for (int i = 0; i < glyphs.size(); ++i) {
    const char16_t c = glyphs[i].unicode();
    // This table serves the values only; labels may hold letters beyond ASCII and keep their own
    // indices in m_labels.
    if (c < 128) m_asciiGlyph[c] = i;
  }
  m_valueColumn = 0;
  for (int line = 0; line < kLines; ++line) {
    const QString label = QString::fromUtf8(kLabels[line]);
    m_labelLength[line] = std::min(static_cast<int>(label.size()), kMaxLineGlyphs);
    for (int i = 0; i < m_labelLength[line]; ++i) m_labels[line][i] = glyphs.indexOf(label[i]);
    // All values start in one column, a cell past the longest label: label lengths of 4, 6 and 9
    // would give column 10.
    m_valueColumn = std::max(m_valueColumn, m_labelLength[line] + 1);
  }

  m_pDevice = device;
  m_nFrames = 0;
  m_busyMs = 0;
  m_bStarted = FALSE;
  // The dots stand until the first renewal has a measured value to show.
  std::snprintf(m_values[0], kMaxLineGlyphs, "...");
  std::snprintf(m_values[1], kMaxLineGlyphs, "...");
  FormatCount(m_values[2], kMaxLineGlyphs, triangles);
  // Comes last because it reads the cell sizes, the glyph tables and the values set above.
  WriteQuads();
  return TRUE;
}

void CFpsReadout::Release() {
  m_pQuads.Reset();
  m_pTexture.Reset();
  m_pDevice = nullptr;
  m_nQuadVertices = 0;
}

// The first frame's working time is dropped with it, since the period begins at that frame's end.
// Then 60 more frames within 1001 ms, with 125 ms of work, give 59.9 and 12.5%.
void CFpsReadout::CountFrame(DWORD nowMs, double busyMs) {
  if (!IsCreated()) return;
  if (!m_bStarted) {
    m_bStarted = TRUE;
    m_dwRenewedAt = nowMs;
    return;  // the first frame only starts the count
  }
  ++m_nFrames;
  m_busyMs += busyMs;
  // Unsigned subtraction stays right when the millisecond counter wraps: 0x10 - 0xFFFFFFF0 = 0x20,
  // 32 ms.
  const DWORD elapsed = nowMs - m_dwRenewedAt;
  if (elapsed < kRenewalMs) return;
  const double fps = m_nFrames * 1000.0 / elapsed;
  // Work and elapsed time may come from clocks of different precision, so the quotient can pass
  // 100 slightly.
  const double load = std::min(100.0, m_busyMs * 100.0 / elapsed);
  m_dwRenewedAt = nowMs;
  m_nFrames = 0;
  m_busyMs = 0;
  Renew(fps, load);
}

// The third line, the triangle count, stays as Create wrote it.
void CFpsReadout::Renew(double fps, double load) {
  std::snprintf(m_values[0], kMaxLineGlyphs, "%.1f", fps);
  std::snprintf(m_values[1], kMaxLineGlyphs, "%.1f%%", load);
  WriteQuads();
}

// Positions in pixels up from the lower-left corner, so a window that changes size keeps the text
// in its corner; one cell per character, spaces left out.
void CFpsReadout::WriteQuads() {
  void* data = nullptr;
  // With no vertices counted, Draw skips the text until a later renewal can lock the buffer.
  if (FAILED(m_pQuads->Lock(0, 0, &data, 0)) || !data) {
    m_nQuadVertices = 0;
    return;
  }
  auto* v = static_cast<TGlyphVertex*>(data);
  UINT n = 0;
  const float cw = static_cast<float>(m_nCellWidth), ch = static_cast<float>(m_nCellHeight);
  const float du = cw / static_cast<float>(m_nAtlasWidth);
  const float dv = ch / static_cast<float>(m_nAtlasHeight);
  auto put = [&](int glyph, int column, int line) {
    if (glyph < 0 || column >= kMaxLineGlyphs || n + 6 > kMaxQuadVertices) return;
    const float left = cw + static_cast<float>(column) * cw;
    const float bottom = ch * 0.5f + static_cast<float>(kLines - 1 - line) * ch;
    const float u0 = static_cast<float>(glyph) * du;
    const TGlyphVertex tl{left, bottom + ch, 0.5f, 0xFFFFFFFF, u0, 0};
    const TGlyphVertex tr{left + cw, bottom + ch, 0.5f, 0xFFFFFFFF, u0 + du, 0};
    const TGlyphVertex bl{left, bottom, 0.5f, 0xFFFFFFFF, u0, dv};
    const TGlyphVertex br{left + cw, bottom, 0.5f, 0xFFFFFFFF, u0 + du, dv};
    v[n++] = tl, v[n++] = tr, v[n++] = bl;
    v[n++] = bl, v[n++] = tr, v[n++] = br;
  };
  for (int line = 0; line < kLines; ++line) {
    for (int i = 0; i < m_labelLength[line]; ++i) put(m_labels[line][i], i, line);
    for (int i = 0; m_values[line][i]; ++i) {
      const char c = m_values[line][i];
      // The mask keeps the index within the table's 128 entries. A space gets no quad, but i still
      // counts it, so the next character keeps its column.
      if (c != ' ')
        put(m_asciiGlyph[static_cast<unsigned char>(c) & 0x7F], m_valueColumn + i, line);
    }
  }
  m_pQuads->Unlock();
  m_nQuadVertices = n;
}

void CFpsReadout::Draw(BOOL blending) {
  if (!IsCreated() || m_nQuadVertices == 0) return;
  IDirect3DDevice9* device = m_pDevice;
  D3DVIEWPORT9 viewport{};
  // The sizes are divisors below, so an empty viewport must end here.
  if (FAILED(device->GetViewport(&viewport)) || viewport.Width == 0 || viewport.Height == 0) return;

  D3DXMATRIX world, view, projection;
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);

  // Pixels up from the lower-left corner to clip space: x' = 2x/W - 1, y' = 2y/H - 1.
  D3DXMATRIX identity, pixels;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixIdentity(&pixels);
  // At a width of 1920, x = 960 becomes 2 * 960 / 1920 - 1 = 0, the middle. Vectors are rows in
  // D3DX, so the shift of -1 goes into the fourth row.
  pixels._11 = 2.0f / static_cast<float>(viewport.Width);
  pixels._22 = 2.0f / static_cast<float>(viewport.Height);
  pixels._41 = -1.0f;
  pixels._42 = -1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &pixels);

  CSceneStatesChanged states(*device, blending);
  // Unlit, the quads show their own white vertex colour instead of a material's.
  states.RenderState(D3DRS_LIGHTING, FALSE);
  states.RenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  states.RenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  states.RenderState(D3DRS_SPECULARENABLE, FALSE);
  states.RenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  states.RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  states.RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The fade stage takes alpha from the diffuse colour, which is opaque here and would show solid
  // cells; the glyph's shape is in the texture's alpha.
  states.StageState(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  states.SamplerState(D3DSAMP_MINFILTER, D3DTEXF_POINT);

  device->SetTexture(0, m_pTexture);
  device->SetStreamSource(0, m_pQuads, 0, sizeof(TGlyphVertex));
  device->SetFVF(kGlyphFVF);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, m_nQuadVertices / 3);
  // Unbound so that a later draw without a texture of its own does not pick up the glyphs.
  device->SetTexture(0, nullptr);

  states.Restore();
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}
