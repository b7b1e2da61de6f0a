// DrawPrimitive: checks the draw, pushes the states that changed since the last draw to GL and
// the shader's uniforms, and draws. Nothing here allocates.
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/d3d9/gl/d3d_gl_differences.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_map.h"
#include "platform/d3d9/gl/gl_trace.h"

namespace qrx::gl {

namespace {

// The normal matrix of a row-vector transform: the inverse-transpose of its 3x3 part (the
// cofactors over the determinant). A singular transform gives zero normals.
void NormalMatrix(const D3DMATRIX& a, float (&out)[3][3]) {
  // These three cofactors are the first row of the result and also give the determinant by
  // expansion along row 0, so they are worked out before the singular test. A scale of 2 along x
  // gives c00 = 1 and det = 2, so out[0][0] = 0.5: normals shrink where positions stretch.
  const auto& m = a.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // The finite test also catches a determinant that overflowed or came from NaN input. Without
  // this exit, 1 / det would spread infinities or NaN through the matrix.
  if (det == 0.0f || !std::isfinite(det)) {
    for (auto& row : out)
      for (float& v : row) v = 0.0f;
    return;
  }
  const float k = 1.0f / det;
  // Each cofactor stays at its own row and column. Swapping the indices would give the plain
  // inverse, which tilts normals under a non-uniform scale.
  out[0][0] = c00 * k;
  out[0][1] = c01 * k;
  out[0][2] = c02 * k;
  out[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
  out[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
  out[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
  out[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
}

void Uniform3(GLint location, const D3DCOLORVALUE& c) { glUniform3f(location, c.r, c.g, c.b); }
void Uniform4(GLint location, const D3DCOLORVALUE& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }

const void* ByteOffset(std::uintptr_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace

// The uniform calls write to the program in use, so SelectVariant must have made p's program
// current first. The same holds for the other Upload methods.
void GlDevice::UploadTransforms(const FixedFunctionProgram& p) {
  D3DXMATRIX worldView;
  // Vectors are rows, so the world matrix comes first in the product; the reverse order would
  // apply the view before the world.
  D3DXMatrixMultiply(&worldView, &m_world, &m_view);
  UploadMatrix4(p.worldView, worldView);
  UploadMatrix4(p.projection, m_projection);
  float normal[3][3];
  NormalMatrix(worldView, normal);
  UploadMatrix3(p.normalMatrix, normal);
}

const D3DLIGHT9* GlDevice::LitLight() const {
  for (DWORD i = 0; i < kMaxLights; ++i) {
    if (m_lightEnabled[i]) return &m_lights[i];
  }
  return nullptr;
}

// The results depend on m_view as well as on the light, so they go stale when either changes. With
// no enabled light the old uniform values stay in place.
void GlDevice::UploadLight(const FixedFunctionProgram& p) {
  const D3DLIGHT9* light = LitLight();
  if (light == nullptr) return;
  const auto& v = m_view.m;
  const D3DVECTOR& pos = light->Position;
  const D3DVECTOR& d = light->Direction;
  // Position is given in world space: (pos, 1) x View.
  glUniform3f(p.lightPosition, pos.x * v[0][0] + pos.y * v[1][0] + pos.z * v[2][0] + v[3][0],
              pos.x * v[0][1] + pos.y * v[1][1] + pos.z * v[2][1] + v[3][1],
              pos.x * v[0][2] + pos.y * v[1][2] + pos.z * v[2][2] + v[3][2]);
  // Towards the light, in camera space: -(direction x View).
  float lx = -(d.x * v[0][0] + d.y * v[1][0] + d.z * v[2][0]);
  float ly = -(d.x * v[0][1] + d.y * v[1][1] + d.z * v[2][1]);
  float lz = -(d.x * v[0][2] + d.y * v[1][2] + d.z * v[2][2]);
  // The direction sum leaves out the view's translation row, since a direction has no position. A
  // zero direction stays zero here instead of becoming NaN through a division by zero.
  const float len = std::sqrt(lx * lx + ly * ly + lz * lz);
  if (len > 0.0f) {
    lx /= len;
    ly /= len;
    lz /= len;
  }
  glUniform3f(p.lightDirection, lx, ly, lz);
  Uniform3(p.lightAmbient, light->Ambient);
  Uniform3(p.lightDiffuse, light->Diffuse);
  Uniform3(p.lightSpecular, light->Specular);
  glUniform1f(p.lightRange, light->Range);
  glUniform3f(p.lightAttenuation, light->Attenuation0, light->Attenuation1, light->Attenuation2);
}

void GlDevice::UploadMaterial(const FixedFunctionProgram& p) {
  Uniform4(p.matDiffuse, m_material.Diffuse);
  Uniform4(p.matAmbient, m_material.Ambient);
  Uniform4(p.matSpecular, m_material.Specular);
  Uniform4(p.matEmissive, m_material.Emissive);
  glUniform1f(p.matPower, m_material.Power);
}

void GlDevice::UploadLightingStates(const FixedFunctionProgram& p) {
  const ColorF ambient = FromD3DColor(m_renderStates[D3DRS_AMBIENT]);
  glUniform3f(p.globalAmbient, ambient.r, ambient.g, ambient.b);
}

// Uses m_hasNormal and m_hasDiffuse as they stand, so a draw has to update them from its vertex
// format before calling this.
GlDevice::Variant* GlDevice::SelectVariant() {
  const FragmentKey key = MakeFragmentKey(
      m_texture != nullptr, m_renderStates[D3DRS_SPECULARENABLE] != FALSE, m_stageStates[0]);
  const VertexKey vertexKey = MakeVertexKey(m_renderStates, m_hasNormal, m_hasDiffuse, LitLight());
  // The fragment key takes the low 34 bits.
  const std::uint64_t packed = key.Packed() | std::uint64_t{vertexKey.Packed()} << 40;
  // This shortcut skips glUseProgram, so it holds only while the program of m_currentVariant is
  // still the one bound in the context.
  if (m_currentVariant != nullptr && m_currentVariant->key == packed) return m_currentVariant;
  Variant* found = nullptr;
  for (int i = 0; i < m_variantCount && found == nullptr; ++i) {
    if (m_variants[i].key == packed) found = &m_variants[i];
  }
  if (found == nullptr) {
    // A new combination: build it once (the only allocation a draw can make). When every slot
    // is taken, the last one is rebuilt.
    const int slot = m_variantCount < kMaxVariants ? m_variantCount : kMaxVariants - 1;
    Variant& v = m_variants[slot];
    std::string log;
    // Built into a local first, so a failed build leaves the slot's existing program and key
    // untouched.
    FixedFunctionProgram program;
    if (!BuildFixedFunctionProgram(m_depthRange, vertexKey, key, &program, &log)) {
      DeviceWarning("a fixed-function program does not build: %s", log.c_str());
      // With no current variant, the next successful call cannot take the shortcut above and has
      // to bind its program again.
      m_currentVariant = nullptr;
      return nullptr;
    }
    v.program = std::move(program);
    v.key = packed;
    // Uniform values belong to a program object, so a newly linked one has none of the values sent
    // to its predecessors and needs every group.
    v.dirty = kDirtyProgramAll;
    // The count grows only when a free slot was filled. With 16 slots taken, a 17th combination
    // goes into slot 15 and the count stays 16.
    if (slot == m_variantCount) ++m_variantCount;
    found = &v;
  }
  glUseProgram(found->program.program.get());
  m_currentVariant = found;
  return found;
}

void GlDevice::ApplyRasterState() {
  const DWORD* rs = m_renderStates;
  // A device without a depth buffer never tests, whatever ZENABLE says. Disabling the test in GL
  // also stops depth writes, even with the depth mask open.
  if (m_autoDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  ApplyCullMode(rs[D3DRS_CULLMODE]);
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    glBlendEquation(GL_FUNC_ADD);
  } else {
    glDisable(GL_BLEND);
  }
  ApplyDrawColorMask();
}

// Only stage 0 is sent. The sampler object bound to unit 0 at creation overrides the filter and
// wrap settings of whichever texture is bound there.
void GlDevice::ApplySamplerState() {
  const DWORD* ss = m_samplerStates[0];
  const GLuint s = m_sampler.get();
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSU])));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSV])));
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                      static_cast<GLint>(MagFilter(ss[D3DSAMP_MAGFILTER])));
  // GL packs the minification and mip filters into one value, so a change to either state needs
  // both.
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                      static_cast<GLint>(MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER])));
}

// The order matters: the frame target may mark raster state dirty, and the vertex format decides
// the program variant, so both come before the uniforms and context state are sent.
HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                UINT PrimitiveCount) {
  FvfLayout layout;
  GLenum mode = 0;
  UINT count = 0;
  if (!m_inScene || m_stream == nullptr || m_stream->IsLocked() || !LayoutOf(m_fvf, &layout) ||
      !PrimitiveToGl(PrimitiveType, PrimitiveCount, &mode, &count)) {
    return D3DERR_INVALIDCALL;
  }
  const UINT stride = m_streamStride != 0 ? m_streamStride : layout.stride;
  // The last vertex needs only its own bytes, not a full stride: start 2, count 3, stride 32 and a
  // 24-byte layout end at 4 * 32 + 24 = 152. In 32 bits, start 0x08000000 times 32 would wrap to 0
  // and pass the check.
  const std::uint64_t end = std::uint64_t{m_streamOffset} +
                            (std::uint64_t{StartVertex} + count - 1) * stride + layout.stride;
  // The two 0x7FFFFFFF limits keep the later casts to GLint and GLsizei from turning negative.
  if (stride < layout.stride || end > m_stream->Length() || StartVertex > 0x7FFFFFFFu ||
      count > 0x7FFFFFFFu) {
    return D3DERR_INVALIDCALL;
  }
  if (!BindFrameTarget()) return D3DERR_INVALIDCALL;

  // The vertex array remembers the buffer along with each pointer, so an unchanged buffer, offset,
  // stride and format need no GL calls.
  if (m_attribBuffer != m_stream || m_attribOffset != m_streamOffset || m_attribStride != stride ||
      m_attribFvf != m_fvf) {
    const auto base = static_cast<std::uintptr_t>(m_streamOffset);
    const auto s = static_cast<GLsizei>(stride);
    glBindBuffer(GL_ARRAY_BUFFER, m_stream->Name());
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, s, ByteOffset(base));
    auto optional = [&](GLuint attr, int offset, GLint size, GLenum type, GLboolean norm) {
      // A negative offset means the format lacks this input. Its array must be switched off, or it
      // would go on reading with the previous format's pointer.
      if (offset < 0) {
        glDisableVertexAttribArray(attr);
        return;
      }
      glEnableVertexAttribArray(attr);
      glVertexAttribPointer(attr, size, type, norm, s, ByteOffset(base + offset));
    };
    optional(kAttrNormal, layout.normal, 3, GL_FLOAT, GL_FALSE);
    // D3DCOLOR is B, G, R, A in memory; GL reads that order with size GL_BGRA.
    optional(kAttrDiffuse, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    optional(kAttrTexCoord, layout.tex, 2, GL_FLOAT, GL_FALSE);
    // With its array off, an attribute reads one constant value for all vertices, set here to (0,
    // 0).
    if (layout.tex < 0) glVertexAttrib2f(kAttrTexCoord, 0.0f, 0.0f);
    m_hasNormal = layout.normal >= 0;
    m_hasDiffuse = layout.diffuse >= 0;
    m_attribBuffer = m_stream;
    m_attribOffset = m_streamOffset;
    m_attribStride = stride;
    m_attribFvf = m_fvf;
  }

  Variant* variant = SelectVariant();
  if (variant == nullptr) return D3DERR_INVALIDCALL;
  // Dirty bits are kept per variant because switching programs also switches uniform values; a
  // variant unused for a while still knows what it missed.
  if (variant->dirty != 0) {
    const FixedFunctionProgram& p = variant->program;
    if (variant->dirty & kDirtyTransforms) UploadTransforms(p);
    if (variant->dirty & kDirtyLight) UploadLight(p);
    if (variant->dirty & kDirtyMaterial) UploadMaterial(p);
    if (variant->dirty & kDirtyLightingStates) UploadLightingStates(p);
    variant->dirty = 0;
  }
  if (m_dirty != 0) {
    if (m_dirty & kDirtyRaster) ApplyRasterState();
    if (m_dirty & kDirtySampler) ApplySamplerState();
    m_dirty = 0;
  }
  if (m_texture != nullptr) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture->Name());
  }
  // A triangle list shades each vertex it repeats once (a software renderer shades every vertex
  // it is given); the triangles are the same.
  GLuint elements = 0;
  GLenum indexType = 0;
  // Where no shared indices are available, the plain draw below covers the same vertices.
  if (mode == GL_TRIANGLES &&
      m_stream->SharedVertexIndices(m_streamOffset, stride, layout.stride, &elements, &indexType)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    const size_t indexBytes = indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    // The range starts at 0 because an index may name an equal vertex before StartVertex. With
    // start 6, count 3 and 16-bit indices, reading begins at byte 12 and the highest allowed index
    // is 8.
    glDrawRangeElements(mode, 0, StartVertex + count - 1, static_cast<GLsizei>(count), indexType,
                        ByteOffset(std::uintptr_t{StartVertex} * indexBytes));
  } else {
    glDrawArrays(mode, static_cast<GLint>(StartVertex), static_cast<GLsizei>(count));
  }
  CheckGlError("DrawPrimitive");
  return D3D_OK;
}

}  // namespace qrx::gl
