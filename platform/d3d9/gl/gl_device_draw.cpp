// DrawPrimitive: checks the draw and keeps it for Present, or draws it at once: pushes the states
// that differ from the last draw's to GL and the shader's uniforms, and draws. Nothing here
// allocates once the frame's storage has grown to its largest frame.
#include <cmath>
#include <cstring>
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
  // The cofactors of row 0 come first because the determinant is expanded along that row, so they
  // serve both the test below and the first row of the result.
  const auto& m = a.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // A transform that flattens space, such as a scale of (1, 1, 0), has determinant 0, and
  // overflowing or NaN elements make it non-finite. Scaling by its reciprocal could then spread
  // infinities or NaN into the uniform, so every element is set to zero instead.
  if (det == 0.0f || !std::isfinite(det)) {
    for (auto& row : out)
      for (float& v : row) v = 0.0f;
    return;
  }
  // Cofactors over the determinant are already the inverse-transpose, so nothing is transposed
  // afterwards. A uniform scale of 2 has diagonal cofactors of 4 and a determinant of 8, which
  // leaves 0.5 on the diagonal.
  const float k = 1.0f / det;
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

// Where kDrawRenderStates keeps a state.
constexpr int SlotOf(D3DRENDERSTATETYPE state) {
  for (int i = 0; i < kDrawRenderStateCount; ++i)
    if (kDrawRenderStates[i] == state) return i;
  // A state that is not in the list gives -1. The constants below index DrawState::renderStates
  // without a check, so each state they name has to stay in kDrawRenderStates.
  return -1;
}
// The slots are worked out at compile time, so a draw reads a state by a constant index and does
// not search the list.
constexpr int kZEnableSlot = SlotOf(D3DRS_ZENABLE);
constexpr int kZWriteSlot = SlotOf(D3DRS_ZWRITEENABLE);
constexpr int kZFuncSlot = SlotOf(D3DRS_ZFUNC);
constexpr int kCullSlot = SlotOf(D3DRS_CULLMODE);
constexpr int kBlendSlot = SlotOf(D3DRS_ALPHABLENDENABLE);
constexpr int kSrcBlendSlot = SlotOf(D3DRS_SRCBLEND);
constexpr int kDestBlendSlot = SlotOf(D3DRS_DESTBLEND);
constexpr int kBlendOpSlot = SlotOf(D3DRS_BLENDOP);
constexpr int kAmbientSlot = SlotOf(D3DRS_AMBIENT);
constexpr int kSpecularSlot = SlotOf(D3DRS_SPECULARENABLE);
// The raster states lead the list, so the context's are compared as one block.
static_assert(kZEnableSlot < kRasterStateCount && kZWriteSlot < kRasterStateCount &&
              kZFuncSlot < kRasterStateCount && kCullSlot < kRasterStateCount &&
              kBlendSlot < kRasterStateCount && kSrcBlendSlot < kRasterStateCount &&
              kDestBlendSlot < kRasterStateCount && kBlendOpSlot < kRasterStateCount);

}  // namespace

void GlDevice::UploadTransforms(const FixedFunctionProgram& p, const DrawState& s) {
  D3DXMATRIX worldView;
  // With row vectors the world matrix comes first. The normal matrix is taken from this same
  // product, so normals end up in the camera space that UploadLight uses for the light.
  D3DXMatrixMultiply(&worldView, static_cast<const D3DXMATRIX*>(&s.world),
                     static_cast<const D3DXMATRIX*>(&s.view));
  UploadMatrix4(p.worldView, worldView);
  UploadMatrix4(p.projection, s.projection);
  float normal[3][3];
  NormalMatrix(worldView, normal);
  UploadMatrix3(p.normalMatrix, normal);
}

// Gives the enabled light with the lowest index, or null when none is enabled: with lights 1 and 3
// on, only light 1 lights the draw. The pointer leads into m_lights, so CaptureState copies the
// light instead of keeping the pointer.
const D3DLIGHT9* GlDevice::LitLight() const {
  for (DWORD i = 0; i < kMaxLights; ++i) {
    if (m_lightEnabled[i]) return &m_lights[i];
  }
  return nullptr;
}

void GlDevice::UploadLight(const FixedFunctionProgram& p, const DrawState& s) {
  // An unlit draw leaves the light uniforms as they are. SelectVariant made its vertex key with a
  // null light.
  if (!s.lit) return;
  const D3DLIGHT9* light = &s.light;
  const auto& v = s.view.m;
  const D3DVECTOR& pos = light->Position;
  const D3DVECTOR& d = light->Direction;
  // Position is given in world space: (pos, 1) x View.
  glUniform3f(p.lightPosition, pos.x * v[0][0] + pos.y * v[1][0] + pos.z * v[2][0] + v[3][0],
              pos.x * v[0][1] + pos.y * v[1][1] + pos.z * v[2][1] + v[3][1],
              pos.x * v[0][2] + pos.y * v[1][2] + pos.z * v[2][2] + v[3][2]);
  // Towards the light, in camera space: -(direction x View).
  float lx = -(d.x * v[0][0] + d.y * v[1][0] + d.z * v[2][0]);
  // The view's translation row, which the position above adds, is left out here because moving the
  // camera does not turn a direction.
  float ly = -(d.x * v[0][1] + d.y * v[1][1] + d.z * v[2][1]);
  float lz = -(d.x * v[0][2] + d.y * v[1][2] + d.z * v[2][2]);
  const float len = std::sqrt(lx * lx + ly * ly + lz * lz);
  // A zero direction stays zero and is not divided by zero. With an identity view, direction (0,
  // 0, 2) becomes (0, 0, -2) and then (0, 0, -1).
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

// The members go up together because Execute compares the material as one block and does not know
// which member changed.
void GlDevice::UploadMaterial(const FixedFunctionProgram& p, const DrawState& s) {
  Uniform4(p.matDiffuse, s.material.Diffuse);
  Uniform4(p.matAmbient, s.material.Ambient);
  Uniform4(p.matSpecular, s.material.Specular);
  Uniform4(p.matEmissive, s.material.Emissive);
  glUniform1f(p.matPower, s.material.Power);
}

void GlDevice::UploadLightingStates(const FixedFunctionProgram& p, const DrawState& s) {
  // The ambient state is one packed D3DCOLOR. Its alpha is dropped, since the uniform takes three
  // components.
  const ColorF ambient = FromD3DColor(s.renderStates[kAmbientSlot]);
  glUniform3f(p.globalAmbient, ambient.r, ambient.g, ambient.b);
}

// Finds the program for the draw's combination of states and makes it current. It tries the
// variant in use first, then the other built ones, then builds a new one. The result points into
// m_variants, and null means that no program could be built.
GlDevice::Variant* GlDevice::SelectVariant(const DrawState& s, bool hasNormal, bool hasDiffuse) {
  // MakeVertexKey takes a table indexed by the D3D state number, while the record packs its states
  // by slot, so they are spread out again here.
  for (int i = 0; i < kDrawRenderStateCount; ++i)
    m_keyStates[kDrawRenderStates[i]] = s.renderStates[i];
  const FragmentKey key =
      MakeFragmentKey(s.texture != 0, s.renderStates[kSpecularSlot] != FALSE, s.stageStates);
  const VertexKey vertexKey =
      MakeVertexKey(m_keyStates, hasNormal, hasDiffuse, s.lit ? &s.light : nullptr);
  // The fragment key takes the low 34 bits.
  const std::uint64_t packed = key.Packed() | std::uint64_t{vertexKey.Packed()} << 40;
  // This return skips glUseProgram, so it relies on GL still using the program of
  // m_currentVariant. Code that binds another program has to reset m_currentVariant.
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
    FixedFunctionProgram program;
    if (!BuildFixedFunctionProgram(m_depthRange, vertexKey, key, &program, &log)) {
      DeviceWarning("a fixed-function program does not build: %s", log.c_str());
      // Nothing was stored in the slot, so the next draw with this key tries to build again.
      // Clearing the current variant makes the next draw go through the search and bind its
      // program.
      m_currentVariant = nullptr;
      return nullptr;
    }
    v.program = std::move(program);
    v.key = packed;
    // A slot that is built again still remembers the values given to its old program. Clearing the
    // flag makes Execute send every group of uniforms to the new one.
    v.uploaded = false;
    // The count grows only when a free slot was used. When the table is full the slot is
    // kMaxVariants - 1, which differs from the count, so the count stays.
    if (slot == m_variantCount) ++m_variantCount;
    found = &v;
  }
  glUseProgram(found->program.program.get());
  m_currentVariant = found;
  return found;
}

void GlDevice::ApplyRasterState(const DrawState& s) {
  const DWORD* rs = s.renderStates;
  // Equal states return without a GL call. Code that changes these GL states and does not put them
  // back has to clear m_rasterValid, or the next draw with equal states would run with the changed
  // ones.
  if (m_rasterValid && std::memcmp(m_appliedRaster, rs, sizeof m_appliedRaster) == 0) return;
  std::memcpy(m_appliedRaster, rs, sizeof m_appliedRaster);
  m_rasterValid = true;
  // Depth testing needs both the device's own depth buffer setting and a ZENABLE other than
  // D3DZB_FALSE, so D3DZB_USEW turns on the ordinary depth test too.
  if (m_autoDepth && rs[kZEnableSlot] != D3DZB_FALSE) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[kZFuncSlot]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // The mask is set even when the test is off. GL writes no depth while the depth test is
  // disabled, so it only matters in the first case above.
  glDepthMask(rs[kZWriteSlot] ? GL_TRUE : GL_FALSE);
  ApplyCullMode(rs[kCullSlot]);
  if (rs[kBlendSlot]) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[kSrcBlendSlot]), BlendFactor(rs[kDestBlendSlot]));
    glBlendEquation(GL_FUNC_ADD);
  } else {
    glDisable(GL_BLEND);
  }
  ApplyDrawColorMask();
}

void GlDevice::ApplySamplerState(const DrawState& s) {
  const DWORD* ss = s.samplerStates;
  // The sampler states are compared as one block, and one change sets all four parameters again on
  // the device's single sampler object.
  if (m_samplerValid && std::memcmp(m_appliedSampler, ss, sizeof m_appliedSampler) == 0) return;
  std::memcpy(m_appliedSampler, ss, sizeof m_appliedSampler);
  m_samplerValid = true;
  const GLuint sampler = m_sampler.get();
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                      static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSU])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                      static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSV])));
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                      static_cast<GLint>(MagFilter(ss[D3DSAMP_MAGFILTER])));
  // GL folds D3D's minifying and mip filters into one value, so both states are needed to choose
  // it.
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                      static_cast<GLint>(MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER])));
}

// Copies everything a draw depends on, so later Set* calls do not alter a draw that waits in
// m_draws. It needs a bound stream, which DrawPrimitive has checked.
void GlDevice::CaptureState(D3DPRIMITIVETYPE type, UINT start, UINT primitives,
                            DrawState* s) const {
  // The fill also gives a fixed value to what is skipped below: without a texture its serial and
  // version stay 0, and without an enabled light the light is all zeros and lit is 0.
  std::memset(static_cast<void*>(s), 0, sizeof *s);  // the padding inside the members too
  s->buffer = m_stream->Serial();
  s->bufferVersion = m_stream->Version();
  if (m_texture != nullptr) {
    s->texture = m_texture->Serial();
    s->textureVersion = m_texture->Version();
  }
  s->offset = m_streamOffset;
  // The stride is kept as it was set, and Execute turns a 0 into the size of the vertex format
  // again.
  s->stride = m_streamStride;
  s->fvf = m_fvf;
  s->primitive = static_cast<DWORD>(type);
  s->start = start;
  s->primitives = primitives;
  s->world = m_world;
  s->view = m_view;
  s->projection = m_projection;
  s->material = m_material;
  if (const D3DLIGHT9* light = LitLight()) {
    s->light = *light;
    s->lit = 1;
  }
  CaptureStates(s);
}

void GlDevice::CaptureStates(DrawState* s) const {
  for (int i = 0; i < kDrawRenderStateCount; ++i)
    s->renderStates[i] = m_renderStates[kDrawRenderStates[i]];
  // Only stage 0 and sampler 0 are copied. The sizes come from the record's arrays, which must not
  // be longer than one row of the device's tables.
  std::memcpy(s->stageStates, m_stageStates[0], sizeof s->stageStates);
  std::memcpy(s->samplerStates, m_samplerStates[0], sizeof s->samplerStates);
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                UINT PrimitiveCount) {
  FvfLayout layout;
  GLenum mode = 0;
  UINT count = 0;
  // The null test has to come before IsLocked. LayoutOf and PrimitiveToGl also fill in layout,
  // mode and count, which the range check below uses.
  if (!m_inScene || m_stream == nullptr || m_stream->IsLocked() || !LayoutOf(m_fvf, &layout) ||
      !PrimitiveToGl(PrimitiveType, PrimitiveCount, &mode, &count)) {
    return D3DERR_INVALIDCALL;
  }
  // A stream stride of 0 means that the vertices are packed at the size of their format.
  const UINT stride = m_streamStride != 0 ? m_streamStride : layout.stride;
  // The last vertex needs only its own bytes, not a full stride. With offset 0, start 2, count 3,
  // stride 32 and a 24-byte format, the end is (2 + 3 - 1) * 32 + 24 = 152. The sum is made in 64
  // bits so that large arguments do not wrap round and pass.
  const std::uint64_t end = std::uint64_t{m_streamOffset} +
                            (std::uint64_t{StartVertex} + count - 1) * stride + layout.stride;
  // The 0x7FFFFFFF limits are there because GL takes the first vertex and the count as signed
  // 32-bit values.
  if (stride < layout.stride || end > m_stream->Length() || StartVertex > 0x7FFFFFFFu ||
      count > 0x7FFFFFFFu) {
    return D3DERR_INVALIDCALL;
  }
  if (!BindFrameTarget()) return D3DERR_INVALIDCALL;
  // A frame that did not start with a full clear draws onto what was there: it is not tracked.
  if (m_mode == FrameMode::kIdle) m_mode = FrameMode::kImmediate;
  if (m_mode == FrameMode::kRecording) {
    // Storage grows only when a frame has more draws than any before it.
    m_draws.emplace_back();
    DrawRecord& r = m_draws.back();
    CaptureState(PrimitiveType, StartVertex, PrimitiveCount, &r.state);
    // Execute uses these pointers later, at Present or at a flush. BeforeResourceChange looks for
    // them in m_draws, so that the draws run before their buffer or texture changes.
    r.buffer = m_stream;
    r.texture = m_texture;
    D3DXMATRIX worldView, wvp;
    D3DXMatrixMultiply(&worldView, &m_world, &m_view);
    D3DXMatrixMultiply(&wvp, &worldView, &m_projection);
    // ReplayFrame uses the bounds as damage and to choose which draws to repeat in a rectangle, so
    // they must cover every pixel the draw can touch. The box is asked for by offset and stride
    // alone, so it does not narrow to the vertices of this draw.
    r.bounds = ScreenBounds(m_stream->BoxFor(m_streamOffset, stride), wvp,
                            static_cast<int>(m_width), static_cast<int>(m_height));
    return D3D_OK;
  }
  CaptureState(PrimitiveType, StartVertex, PrimitiveCount, &m_immediate.state);
  m_immediate.buffer = m_stream;
  m_immediate.texture = m_texture;
  Execute(m_immediate);
  return D3D_OK;
}

// Draws one record, taking transforms, light, material and states from the record and not from the
// device's current ones. It runs for immediate draws, for a flush and for each damaged rectangle
// of a replay, so one record may be drawn several times.
void GlDevice::Execute(const DrawRecord& r) {
  const DrawState& s = r.state;
  FvfLayout layout;
  GLenum mode = 0;
  UINT count = 0;
  // The results are not checked because DrawPrimitive accepted the same format, type and count
  // before the record was made.
  LayoutOf(s.fvf, &layout);
  PrimitiveToGl(static_cast<D3DPRIMITIVETYPE>(s.primitive), s.primitives, &mode, &count);
  const UINT stride = s.stride != 0 ? s.stride : layout.stride;
  GlVertexBuffer* stream = r.buffer;

  // The vertex setup depends on these four values alone, so consecutive draws from one stream skip
  // it.
  if (m_attribBuffer != stream || m_attribOffset != s.offset || m_attribStride != stride ||
      m_attribFvf != s.fvf) {
    const auto base = static_cast<std::uintptr_t>(s.offset);
    const auto gs = static_cast<GLsizei>(stride);
    glBindBuffer(GL_ARRAY_BUFFER, stream->Name());
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, gs, ByteOffset(base));
    auto optional = [&](GLuint attr, int offset, GLint size, GLenum type, GLboolean norm) {
      // A negative offset means that the vertex format lacks this element. Its array is switched
      // off, or GL would go on reading with the pointer of an earlier format.
      if (offset < 0) {
        glDisableVertexAttribArray(attr);
        return;
      }
      glEnableVertexAttribArray(attr);
      glVertexAttribPointer(attr, size, type, norm, gs, ByteOffset(base + offset));
    };
    optional(kAttrNormal, layout.normal, 3, GL_FLOAT, GL_FALSE);
    // D3DCOLOR is B, G, R, A in memory; GL reads that order with size GL_BGRA.
    optional(kAttrDiffuse, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    optional(kAttrTexCoord, layout.tex, 2, GL_FLOAT, GL_FALSE);
    // With its array off, an attribute takes the current generic value, so (0, 0) is set here to
    // give every vertex the same known coordinate.
    if (layout.tex < 0) glVertexAttrib2f(kAttrTexCoord, 0.0f, 0.0f);
    // The two flags are kept with the setup, because a draw that skips this block still needs them
    // to select its variant.
    m_hasNormal = layout.normal >= 0;
    m_hasDiffuse = layout.diffuse >= 0;
    m_attribBuffer = stream;
    m_attribOffset = s.offset;
    m_attribStride = stride;
    m_attribFvf = s.fvf;
  }

  Variant* variant = SelectVariant(s, m_hasNormal, m_hasDiffuse);
  if (variant == nullptr) return;
  // Each program keeps its uniforms: only what differs from what it was last given goes up.
  const FixedFunctionProgram& p = variant->program;
  const bool fresh = !variant->uploaded;
  // The comparison is by bytes, so 0.0 against -0.0 counts as a change and costs no more than an
  // extra upload.
  const bool transforms = fresh || std::memcmp(&variant->world, &s.world, sizeof s.world) != 0 ||
                          std::memcmp(&variant->projection, &s.projection, sizeof s.projection) != 0;
  // The view is compared apart from the world because the light depends on it. A draw that only
  // moves its object sends the matrices again but not the light.
  const bool view = fresh || std::memcmp(&variant->view, &s.view, sizeof s.view) != 0;
  if (transforms || view) UploadTransforms(p, s);
  // The light lives in camera space, so a new view moves it.
  if (view || std::memcmp(&variant->light, &s.light, sizeof s.light) != 0) UploadLight(p, s);
  if (fresh || std::memcmp(&variant->material, &s.material, sizeof s.material) != 0)
    UploadMaterial(p, s);
  if (fresh || variant->ambient != s.renderStates[kAmbientSlot]) UploadLightingStates(p, s);
  variant->uploaded = true;
  variant->world = s.world;
  variant->view = s.view;
  variant->projection = s.projection;
  // An unlit draw stores its zeroed light, so a later lit draw on the same program differs from it
  // and sends its own.
  variant->light = s.light;
  variant->material = s.material;
  variant->ambient = s.renderStates[kAmbientSlot];

  ApplyRasterState(s);
  ApplySamplerState(s);
  if (r.texture != nullptr) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.texture->Name());
  }
  // A triangle list shades each vertex it repeats once (a software renderer shades every vertex
  // it is given); the triangles are the same.
  GLuint elements = 0;
  GLenum indexType = 0;
  if (mode == GL_TRIANGLES &&
      stream->SharedVertexIndices(s.offset, stride, layout.stride, &elements, &indexType)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    // The element buffer is read from the entry of the first vertex: start 6 with 16-bit indices
    // begins at byte 12. The range given to GL starts at 0 and ends at start + count - 1, so an
    // entry may name an earlier equal vertex but none past the end of the draw.
    const size_t indexBytes = indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    glDrawRangeElements(mode, 0, s.start + count - 1, static_cast<GLsizei>(count), indexType,
                        ByteOffset(std::uintptr_t{s.start} * indexBytes));
  } else {
    glDrawArrays(mode, static_cast<GLint>(s.start), static_cast<GLsizei>(count));
  }
  CheckGlError("DrawPrimitive");
}

}  // namespace qrx::gl
