// Move-only owners of OpenGL object names, with an explicit empty state.
// Depends on gl_api.h; the owning context must be current when an owner deletes its name.
#pragma once

#include <utility>

#include "platform/d3d9/gl/gl_api.h"

namespace qrx::gl {

template <class Traits>
class GlObject {
 public:
  GlObject() = default;  // owns nothing
  explicit GlObject(GLuint name) : m_name(name) {}
  GlObject(GlObject&& other) noexcept : m_name(std::exchange(other.m_name, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) {
      Reset();
      m_name = std::exchange(other.m_name, 0);
    }
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  ~GlObject() { Reset(); }

  static GlObject Create() { return GlObject(Traits::Create()); }

  GLuint get() const { return m_name; }
  explicit operator bool() const { return m_name != 0; }

  void Reset() {
    if (m_name != 0) Traits::Delete(m_name);
    m_name = 0;
  }
  // Forgets the name without deleting it: for when the owning context is gone or cannot be made
  // current (destroying the context frees its objects).
  void Abandon() { m_name = 0; }

 private:
  GLuint m_name = 0;
};

struct BufferTraits {
  static GLuint Create() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteBuffers(1, &n); }
};
struct VertexArrayTraits {
  static GLuint Create() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteVertexArrays(1, &n); }
};
struct TextureTraits {
  static GLuint Create() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteTextures(1, &n); }
};
struct SamplerTraits {
  static GLuint Create() {
    GLuint n = 0;
    glGenSamplers(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteSamplers(1, &n); }
};
struct FramebufferTraits {
  static GLuint Create() {
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteFramebuffers(1, &n); }
};
struct RenderbufferTraits {
  static GLuint Create() {
    GLuint n = 0;
    glGenRenderbuffers(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteRenderbuffers(1, &n); }
};
struct ShaderTraits {
  static void Delete(GLuint n) { glDeleteShader(n); }
};
struct ProgramTraits {
  static GLuint Create() { return glCreateProgram(); }
  static void Delete(GLuint n) { glDeleteProgram(n); }
};

using GlBuffer = GlObject<BufferTraits>;
using GlVertexArray = GlObject<VertexArrayTraits>;
using GlTextureName = GlObject<TextureTraits>;
using GlSampler = GlObject<SamplerTraits>;
using GlFramebuffer = GlObject<FramebufferTraits>;
using GlRenderbuffer = GlObject<RenderbufferTraits>;
using GlShader = GlObject<ShaderTraits>;
using GlProgram = GlObject<ProgramTraits>;

}  // namespace qrx::gl
