/*
 * Implements the vertex buffers and textures whose contents live in GL objects, and the surfaces
 * that are plain CPU memory. Each static Create builds an object holding one reference and, when a
 * later step fails, releases it so that the destructor undoes what was done. The two GL kinds keep
 * their device alive with a reference and need its context current for GL work. Their locks hand
 * out memory and their unlocks finish the change, while BeforeResourceChange tells the device of
 * it and a raised version lets a recorded draw be told from one with the older contents.
 */
#include "platform/d3d9/gl/gl_resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3d9/gl/d3d_gl_differences.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_shared_vertices.h"
#include "platform/d3d9/gl/gl_state_map.h"

namespace qrx::gl {

namespace {
// At this limit a row is 131072 bytes, which fits the int that Pitch returns.
constexpr UINT kMaxSurfaceSide = 32768;

// glGetError hands back one recorded error per call and clears it, so the loop runs until none is
// left. Errors other than out of memory are dropped, and calling this before an operation keeps an
// older error from being blamed on it.
bool GlOutOfMemory() {
  bool oom = false;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) oom |= e == GL_OUT_OF_MEMORY;
  return oom;
}
}  // namespace

// Counting starts at 1, which leaves 0 free to mean no texture in a DrawState. The atomic keeps
// numbers distinct across threads.
std::uint64_t NextResourceSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// calloc may return null for 0 bytes, which callers would take for a lack of memory, so at least
// one byte is requested.
PixelMemory AllocateZeroedPixels(size_t bytes) {
  return PixelMemory(static_cast<BYTE*>(std::calloc(bytes > 0 ? bytes : 1, 1)));
}

bool ResolveLockRect(const RECT* pRect, UINT width, UINT height, RECT* out) {
  if (pRect == nullptr) {
    *out = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    return true;
  }
  const RECT& r = *pRect;
  // Right and bottom are exclusive: in a 64 x 32 area, left 60 with right 64 passes and right 65
  // fails. The sign and order tests come first, so right and bottom are known to be positive when
  // they are cast to UINT.
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
      static_cast<UINT>(r.right) > width || static_cast<UINT>(r.bottom) > height) {
    return false;
  }
  *out = r;
  return true;
}

// ---- Vertex buffer -----------------------------------------------------------------------------

GlVertexBuffer::GlVertexBuffer(GlDevice* device, UINT length, UINT formatStride)
    : m_device(device),
      m_length(length),
      m_formatStride(formatStride),
      m_serial(NextResourceSerial()) {
  m_device->AddRef();
}

void GlVertexBuffer::FindBox(const BYTE* bytes) {
  constexpr UINT kPosition = 3 * sizeof(float);
  // Also catches a stride of 0, which would divide by zero below, and a short buffer, whose length
  // minus 12 would wrap.
  if (m_formatStride < kPosition || m_length < kPosition) {
    m_box = VertexBox{};
    return;
  }
  // Counts the vertices whose position fits, even if the rest of the last one does not: 110 bytes
  // at stride 32 give 98 / 32 + 1 = 4, the last position filling bytes 96 to 107.
  m_box = BoxOfPositions(bytes, (m_length - kPosition) / m_formatStride + 1, m_formatStride);
}

VertexBox GlVertexBuffer::BoxFor(UINT offset, UINT stride) const {
  // A draw with another start or spacing takes other bytes for positions, so the stored box says
  // nothing about it.
  if (offset != 0 || stride != m_formatStride) return VertexBox{};
  return m_box;
}

GlVertexBuffer::~GlVertexBuffer() {
  m_device->ForgetResource(this);
  // Without the context, deleting could hit names that belong to another one. Abandon empties the
  // owners, which turns the Resets below into no-ops.
  if (!m_device->MakeCurrent()) {
    m_buffer.Abandon();
    m_indices.Abandon();
  }
  // Deleted here and not left to the member destructors: those run after this body, when the
  // Release below may already have ended the device and its context.
  m_buffer.Reset();
  m_indices.Reset();
  m_device->Release();
}

HRESULT GlVertexBuffer::Create(GlDevice* device, UINT length, DWORD fvf, GlVertexBuffer** out) {
  FvfLayout layout;
  // A stride of 0 marks a format that is absent or has no known layout, and FindBox then keeps the
  // default box.
  const UINT formatStride = fvf != 0 && LayoutOf(fvf, &layout) ? layout.stride : 0;
  auto* vb = new (std::nothrow) GlVertexBuffer(device, length, formatStride);
  if (vb == nullptr) return E_OUTOFMEMORY;
  if (!device->MakeCurrent()) {
    vb->Release();
    return D3DERR_INVALIDCALL;
  }
  GlOutOfMemory();  // start from a clean error state
  vb->m_buffer = GlBuffer::Create();
  // The copy targets serve for all work on the buffer, so the array buffer binding and the vertex
  // array's element buffer stay as the drawing code left them.
  glBindBuffer(GL_COPY_WRITE_BUFFER, vb->m_buffer.get());
  glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, GL_STATIC_DRAW);
  // A new buffer reads as zeros, written in place.
  void* bytes = length > 0 ? glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, length,
                                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT)
                           : nullptr;
  if (bytes != nullptr) {
    std::memset(bytes, 0, length);
    vb->FindBox(static_cast<const BYTE*>(bytes));
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
  }
  // An empty buffer is never mapped and still succeeds; for others a failed mapping is reported as
  // lack of video memory.
  if (GlOutOfMemory() || (length > 0 && bytes == nullptr)) {
    vb->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = vb;
  return D3D_OK;
}

HRESULT GlVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD) {
  if (ppbData == nullptr) return D3DERR_INVALIDCALL;
  if (OffsetToLock > m_length) return D3DERR_INVALIDCALL;
  // Size 0 means up to the end: offset 40 in 100 bytes gives 60. The offset was checked first, so
  // the subtraction cannot wrap.
  const UINT size = SizeToLock == 0 ? m_length - OffsetToLock : SizeToLock;
  if (size > m_length - OffsetToLock) return D3DERR_INVALIDCALL;
  if (m_lockCount == 0) {
    // The whole buffer, readable and writable, whatever this lock asks: a nested lock may ask
    // more than the first.
    m_device->BeforeResourceChange(this);
    if (m_length == 0 || !m_device->MakeCurrent()) return D3DERR_INVALIDCALL;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_buffer.get());
    m_mapped = static_cast<BYTE*>(
        glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, m_length, GL_MAP_READ_BIT | GL_MAP_WRITE_BIT));
    if (m_mapped == nullptr) return D3DERR_INVALIDCALL;
    // Raised once per outermost lock; nested locks share its mapping and its version.
    ++m_version;
  }
  *ppbData = m_mapped + OffsetToLock;
  ++m_lockCount;
  // Any lock may write.
  if (m_indicesValid || m_indices) m_rewrittenAfterDraw = true;
  // The kept indices describe the old bytes. The flag above is never cleared, so once indices have
  // been made, a lock ends their use for this buffer for good.
  m_indicesValid = false;
  return D3D_OK;
}

HRESULT GlVertexBuffer::Unlock() {
  if (m_lockCount == 0) return D3DERR_INVALIDCALL;
  if (--m_lockCount > 0) return D3D_OK;
  // The box has to be found while the bytes are still mapped.
  FindBox(m_mapped);
  m_mapped = nullptr;
  if (!m_device->MakeCurrent()) return D3DERR_INVALIDCALL;
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_buffer.get());
  glUnmapBuffer(GL_COPY_WRITE_BUFFER);
  return D3D_OK;
}

bool GlVertexBuffer::SharedVertexIndices(UINT offset, UINT stride, UINT vertexBytes,
                                         GLuint* elements, GLenum* type) {
  if (!m_indicesValid || m_indexOffset != offset || m_indexStride != stride ||
      m_indexVertexBytes != vertexBytes) {
    // Only one layout is kept, so another one replaces it. Clearing the flag first means that no
    // failure below leaves old indices marked as valid.
    m_indicesValid = false;
    if (m_rewrittenAfterDraw || IsLocked() || stride == 0 || vertexBytes > stride ||
        offset > m_length || m_length - offset < vertexBytes)
      return false;
    // The last vertex needs only its compared bytes: 100 bytes, offset 0, stride 32 and 24
    // compared bytes give 76 / 32 + 1 = 3. The tests above rule out a zero stride and a wrapped
    // difference.
    const size_t count = (m_length - offset - vertexBytes) / stride + 1;
    glBindBuffer(GL_COPY_READ_BUFFER, m_buffer.get());
    const auto* bytes = static_cast<const BYTE*>(
        glMapBufferRange(GL_COPY_READ_BUFFER, 0, m_length, GL_MAP_READ_BIT));
    if (bytes == nullptr) return false;
    // Entry i is the number of the first vertex equal to vertex i, so vertices A B A C give 0 1 0
    // 3.
    const std::vector<std::uint32_t> first =
        FirstEqualVertices(bytes + offset, count, stride, vertexBytes);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    if (!m_indices) m_indices = GlBuffer::Create();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_indices.get());
    // With 65536 vertices the highest index is 65535, the last that fits 16 bits.
    if (count <= 0x10000) {
      std::vector<std::uint16_t> narrow(first.begin(), first.end());
      glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(narrow.size() * 2), narrow.data(),
                   GL_STATIC_DRAW);
      m_indexType = GL_UNSIGNED_SHORT;
    } else {
      glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(first.size() * 4), first.data(),
                   GL_STATIC_DRAW);
      m_indexType = GL_UNSIGNED_INT;
    }
    if (GlOutOfMemory()) return false;
    m_indexOffset = offset;
    m_indexStride = stride;
    m_indexVertexBytes = vertexBytes;
    m_indicesValid = true;
  }
  *elements = m_indices.get();
  *type = m_indexType;
  return true;
}

// ---- Texture -----------------------------------------------------------------------------------

GlTexture::GlTexture(GlDevice* device, UINT width, UINT height, D3DFORMAT format)
    : m_device(device),
      m_width(width),
      m_height(height),
      m_format(format),
      m_serial(NextResourceSerial()) {
  m_device->AddRef();
}

GlTexture::~GlTexture() {
  m_device->ForgetResource(this);
  // As for the vertex buffer, the name is only forgotten when the context cannot be made current.
  if (!m_device->MakeCurrent()) m_texture.Abandon();
  m_texture.Reset();
  m_device->Release();
}

HRESULT GlTexture::Create(GlDevice* device, UINT width, UINT height, D3DFORMAT format,
                          GlTexture** out) {
  auto* tex = new (std::nothrow) GlTexture(device, width, height, format);
  if (tex == nullptr) return E_OUTOFMEMORY;
  if (!device->MakeCurrent()) {
    tex->Release();
    return D3DERR_INVALIDCALL;
  }
  GlOutOfMemory();
  tex->m_texture = GlTextureName::Create();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex->m_texture.get());
  // One level only: GL must not wait for mipmaps that never come.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The null pointer reserves storage without defining texels, which is why LockRect hands out
  // zeros, not a read-back, until m_uploaded is set.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  SetTexelSwizzle(tex->m_texture.get(), format);
  if (GlOutOfMemory()) {
    tex->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = tex;
  return D3D_OK;
}

HRESULT GlTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                            DWORD Flags) {
  if (Level != 0 || pLockedRect == nullptr || m_locked) return D3DERR_INVALIDCALL;
  RECT r;
  if (!ResolveLockRect(pRect, m_width, m_height, &r)) return D3DERR_INVALIDCALL;
  const size_t pitch = static_cast<size_t>(m_width) * 4;
  // The copy covers the whole level even for a small rectangle, because glGetTexImage writes the
  // whole level and the pitch is that of a full row.
  m_lockCopy = AllocateZeroedPixels(pitch * m_height);
  if (!m_lockCopy) return E_OUTOFMEMORY;
  const bool wholeLevel = r.left == 0 && r.top == 0 && static_cast<UINT>(r.right) == m_width &&
                          static_cast<UINT>(r.bottom) == m_height;
  // Discard skips the read-back only for a whole-level lock; a discarding lock of a part still
  // gets the current texels.
  if (m_uploaded && !((Flags & D3DLOCK_DISCARD) != 0 && wholeLevel)) {
    if (!m_device->MakeCurrent()) {
      m_lockCopy.reset();
      return D3DERR_INVALIDCALL;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_lockCopy.get());
  }
  pLockedRect->Pitch = static_cast<INT>(pitch);
  // In a texture 64 wide, a rectangle at left 8, top 2 starts at 2 * 256 + 8 * 4 = 544 bytes.
  pLockedRect->pBits = m_lockCopy.get() + static_cast<size_t>(r.top) * pitch + r.left * 4;
  m_locked = true;
  m_lockReadOnly = (Flags & D3DLOCK_READONLY) != 0;
  m_lockRect = r;
  return D3D_OK;
}

HRESULT GlTexture::UnlockRect(UINT Level) {
  if (Level != 0 || !m_locked) return D3DERR_INVALIDCALL;
  // The lock ends before anything can fail, so the texture can be locked again even after an
  // error.
  m_locked = false;
  const PixelMemory copy = std::move(m_lockCopy);  // freed on every way out
  // Writes made under a read-only lock are dropped with the copy, and the version stays, so draws
  // with this texture still compare equal.
  if (m_lockReadOnly) return D3D_OK;
  m_device->BeforeResourceChange(this);
  ++m_version;
  if (!m_device->MakeCurrent()) return D3DERR_INVALIDCALL;
  // The first upload sends the whole level, so GL never holds texels a lock did not define.
  const RECT r =
      m_uploaded ? m_lockRect : RECT{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A part upload must step over full rows of the copy, not rows as wide as the rectangle.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(m_width));
  const size_t pitch = static_cast<size_t>(m_width) * 4;
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA,
                  GL_UNSIGNED_BYTE, copy.get() + static_cast<size_t>(r.top) * pitch + r.left * 4);
  // Row length is context state; left set, it would skew a later upload that expects tightly
  // packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  m_uploaded = true;
  return D3D_OK;
}

// ---- Surface -----------------------------------------------------------------------------------

GlSurface::GlSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool)
    : m_width(width), m_height(height), m_format(format), m_pool(pool) {}

HRESULT GlSurface::Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                          GlSurface** out) {
  if (out == nullptr || width == 0 || height == 0 || width > kMaxSurfaceSide ||
      height > kMaxSurfaceSide || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)) {
    return D3DERR_INVALIDCALL;
  }
  auto* s = new (std::nothrow) GlSurface(width, height, format, pool);
  if (s == nullptr) return E_OUTOFMEMORY;
  // The cast comes first because 32768 x 32768 x 4 is 4 GiB, which wraps to 0 in 32 bits.
  s->m_bits = AllocateZeroedPixels(static_cast<size_t>(width) * height * 4);
  if (!s->m_bits) {
    s->Release();
    return E_OUTOFMEMORY;
  }
  *out = s;
  return D3D_OK;
}

// Hands out the surface's own memory, so writes take effect at once and UnlockRect has nothing to
// copy. The flags are ignored, and a second lock is refused until the first ends.
HRESULT GlSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD) {
  if (pLockedRect == nullptr || m_locked) return D3DERR_INVALIDCALL;
  RECT r;
  if (!ResolveLockRect(pRect, m_width, m_height, &r)) return D3DERR_INVALIDCALL;
  pLockedRect->Pitch = Pitch();
  pLockedRect->pBits = m_bits.get() + static_cast<size_t>(r.top) * Pitch() + r.left * 4;
  m_locked = true;
  return D3D_OK;
}

HRESULT GlSurface::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  return D3D_OK;
}

}  // namespace qrx::gl
