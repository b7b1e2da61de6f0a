// The frame kept until Present: compared draw by draw with the frame before, drawn again only
// where it differs (each damaged rectangle cleared and drawn under its scissor, with only the
// draws over it), and shown there alone where the window can show a part of its back buffer.
// A pixel outside the damage is drawn by the same draws, with the same states, in the same order
// as in the frame before, so it is already what a whole frame would make.
#include <algorithm>
#include <thread>

#include "platform/d3d9/gl/gl_device.h"

namespace qrx::gl {

namespace {

// Past this share of the back buffer, one whole frame costs less than the rectangles.
constexpr long kWholeAbovePercent = 60;

void Scissor(const PixelRect& r) { glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

}  // namespace

void GlDevice::BeforeResourceChange(const void* resource) {
  if (m_mode != FrameMode::kRecording) return;
  for (const DrawRecord& r : m_draws) {
    if (r.buffer == resource || r.texture == resource) {
      FlushToImmediate();
      return;
    }
  }
}

void GlDevice::FlushToImmediate() {
  if (m_mode != FrameMode::kRecording) return;
  m_mode = FrameMode::kImmediate;
  m_previousValid = false;
  if (!BindFrameTarget()) {
    m_draws.clear();
    return;
  }
  ExecuteClear(0, nullptr, m_clear.flags, m_clear.color, m_clear.z, false);
  for (const DrawRecord& r : m_draws) Execute(r);
  m_draws.clear();
}

void GlDevice::ReplayFrame() {
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  // An Expose is taken every frame, so an old one does not wait for a later frame.
  const bool exposed = m_host->IsWindow() && m_host->TakeExposed();
  const bool newBuffer = m_previousTarget != m_target || m_previousWindowWidth != m_windowWidth ||
                         m_previousWindowHeight != m_windowHeight;
  // A new back buffer (the first frame, a new target or window size) is shown by a swap: the
  // driver sizes the window's buffers again only at a swap.
  m_swapPresent = m_host->IsWindow() && (!m_swappedOnce || newBuffer);
  bool whole = !m_previousValid || newBuffer || exposed || !(m_clear == m_previousClear) ||
               m_draws.size() != m_previousDraws.size();
  m_damage.Clear();
  if (!whole) {
    // A changed draw damages where it was and where it is.
    for (size_t i = 0; i < m_draws.size(); ++i) {
      if (m_draws[i].SameAs(m_previousDraws[i])) continue;
      m_damage.Add(m_previousDraws[i].bounds);
      m_damage.Add(m_draws[i].bounds);
    }
    whole = m_damage.Area() * 100 > static_cast<long>(w) * h * kWholeAbovePercent;
  }
  if (whole) {
    m_damage.Clear();
    m_damage.Add(PixelRect{0, 0, w, h});
    ExecuteClear(0, nullptr, m_clear.flags, m_clear.color, m_clear.z, false);
    for (const DrawRecord& r : m_draws) Execute(r);
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (int k = 0; k < m_damage.Count(); ++k) {
      const PixelRect& rect = m_damage[k];
      Scissor(rect);
      ExecuteClear(0, nullptr, m_clear.flags, m_clear.color, m_clear.z, true);
      for (const DrawRecord& r : m_draws)
        if (Intersects(r.bounds, rect)) Execute(r);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  m_frameWhole = whole;
  // The lists trade places; both keep their storage.
  std::swap(m_draws, m_previousDraws);
  m_draws.clear();
  m_previousClear = m_clear;
  m_previousValid = true;
  m_previousTarget = m_target;
  m_previousWindowWidth = m_windowWidth;
  m_previousWindowHeight = m_windowHeight;
}

void GlDevice::PresentToWindow() {
  const GLuint shown = m_host->DefaultFramebuffer();
  int ww = 0, wh = 0;
  const bool sized = m_host->WindowPixelSize(&ww, &wh) && ww > 0 && wh > 0;
  if (m_target != shown && sized) {
    const auto w = static_cast<GLint>(m_width), h = static_cast<GLint>(m_height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown);
    glDisable(GL_SCISSOR_TEST);
    ApplyClearColorMask();
    glBlitFramebuffer(0, 0, w, h, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT,
                      ww == w && wh == h ? GL_NEAREST : GL_LINEAR);
    ApplyDrawColorMask();
  }
  // D3DPRESENT_INTERVAL_DEFAULT shows at most one frame per refresh. Swap interval 1 gives that
  // where vsync works; elsewhere we wait ourselves until a deadline on a steady grid (driver
  // workaround unpaced-swap). The frame goes to the driver first, so a renderer that draws on
  // threads of its own finishes it meanwhile. INTERVAL_IMMEDIATE presents at once.
  if (m_pacePresents) {
    const auto period = PresentPacer::RefreshPeriod(m_host->RefreshRateHz());
    const auto now = PresentPacer::Clock::now();
    const auto showAt = m_pacer.ShowAt(now, period);
    if (showAt > now) {
      glFlush();
      std::this_thread::sleep_until(showAt);
    }
  }
  if (m_copyPresents && m_target == shown && m_previousValid && !m_swapPresent) {
    // The back buffer stays as drawn, for the next frame to build on. One copy a frame, of
    // the rectangle round the damage (the back buffer between its parts is the window's too); a
    // frame that changed nothing still hands a pixel over, so each frame reaches the window.
    PixelRect shownPart{0, 0, 1, 1};
    if (m_damage.Count() > 0) shownPart = m_damage[0];
    for (int k = 1; k < m_damage.Count(); ++k) shownPart = Union(shownPart, m_damage[k]);
    m_host->CopySubBuffer(shownPart.x0, shownPart.y0, shownPart.x1 - shownPart.x0,
                          shownPart.y1 - shownPart.y0);
    return;
  }
  m_host->SwapBuffers();
  m_swappedOnce = true;
  // After a swap the window's back buffer holds nothing we know of (driver workaround
  // unknown-back-buffer); our own framebuffer keeps its frame.
  if (m_target == shown && !m_swapKeepsBackBuffer) m_previousValid = false;
}

}  // namespace qrx::gl
