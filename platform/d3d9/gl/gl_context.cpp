#include "platform/d3d9/gl/gl_context.h"

namespace qrx::gl {

namespace {
// The host whose context this thread last made current. Switching hosts releases the previous
// one first, so a GLX (Qt) context and an EGL context never stay current together.
thread_local GlSurfaceHost* t_current = nullptr;
const char* g_lastError = "";
}  // namespace

const char* LastSurfaceHostError() { return g_lastError; }
void SetLastSurfaceHostError(const char* text) { g_lastError = text; }

GlSurfaceHost::~GlSurfaceHost() = default;

void GlSurfaceHost::ForgetIfCurrent() {
  if (t_current == this) {
    DoneCurrent();
    t_current = nullptr;
  }
}

bool GlSurfaceHost::MakeCurrent() {
  if (t_current == this && IsCurrent()) return true;
  if (t_current != nullptr && t_current != this) t_current->DoneCurrent();
  t_current = nullptr;
  if (!DoMakeCurrent()) return false;
  t_current = this;
  return true;
}

}  // namespace qrx::gl
