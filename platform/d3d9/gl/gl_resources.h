// The device's resources: vertex buffers and textures, whose contents live in GL only (a vertex
// buffer's lock maps it, a texture's lock borrows a CPU copy until Unlock), and system-memory
// surfaces (CPU only). Depends on gl_owners.h; each GL resource holds a reference
// to its device, whose context owns the GL objects.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/d3d9/gl/gl_damage.h"

#include "platform/d3d9/gl/gl_owners.h"
#include "platform/d3d9/gl/gl_refcounted.h"

namespace qrx::gl {

class GlDevice;

// Zero-filled pixel memory. Large blocks come straight from the system already zero, so nothing
// is written until the pixels are; null when there is no memory.
struct FreeMemory {
  void operator()(BYTE* p) const { std::free(p); }
};
using PixelMemory = std::unique_ptr<BYTE[], FreeMemory>;
PixelMemory AllocateZeroedPixels(size_t bytes);

// A number no other resource of the process has had: a draw names its buffer and texture by it,
// since a freed one's address can come back.
std::uint64_t NextResourceSerial();

class GlVertexBuffer final : public RefCounted<IDirect3DVertexBuffer9> {
 public:
  // Returns D3D_OK, E_OUTOFMEMORY or D3DERR_OUTOFVIDEOMEMORY. The vertex format (0: none) says
  // where the positions lie, for the buffer's box.
  static HRESULT Create(GlDevice* device, UINT length, DWORD fvf, GlVertexBuffer** out);

  // Maps the GL buffer until the last Unlock (locks nest); a buffer is not drawn while locked.
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT Unlock() override;

  GLuint Name() const { return m_buffer.get(); }
  UINT Length() const { return m_length; }
  bool IsLocked() const { return m_lockCount > 0; }
  std::uint64_t Serial() const { return m_serial; }
  std::uint64_t Version() const { return m_version; }  // one more at every first lock
  // The box of the positions a draw from offset, stride apart, reads: known for the layout of
  // the buffer's vertex format from its start (found at each unlock), not finite otherwise.
  VertexBox BoxFor(UINT offset, UINT stride) const;

  // Indices that draw the buffer's vertices (from offset, stride apart, the first vertexBytes of
  // each compared) with each vertex that repeats an earlier one replaced by that one: a GL element
  // buffer and its index type. Made at the first call for a layout and kept until the next lock.
  // False when they cannot be made (no memory, not one vertex) or are not worth it: a buffer
  // rewritten after it was drawn is drawn as it is (finding the repeats allocates, and a frame
  // loop does not).
  bool SharedVertexIndices(UINT offset, UINT stride, UINT vertexBytes, GLuint* elements,
                           GLenum* type);

 private:
  GlVertexBuffer(GlDevice* device, UINT length, UINT formatStride);
  ~GlVertexBuffer() override;
  void FindBox(const BYTE* bytes);

  GlDevice* m_device;
  UINT m_length;
  UINT m_formatStride;  // 0: the vertex format is not known
  std::uint64_t m_serial;
  std::uint64_t m_version = 0;
  VertexBox m_box;
  GlBuffer m_buffer;
  int m_lockCount = 0;
  BYTE* m_mapped = nullptr;

  // SharedVertexIndices' for one layout.
  GlBuffer m_indices;
  GLenum m_indexType = 0;
  UINT m_indexOffset = 0, m_indexStride = 0, m_indexVertexBytes = 0;
  bool m_indicesValid = false;
  bool m_rewrittenAfterDraw = false;
};

// The texels live in GL only: a picture the size of the screen is not kept twice. A lock hands
// out a CPU copy of the whole level (zeros before the first upload, else read back from GL unless
// the lock discards), and the unlock uploads what may have changed and frees the copy.
class GlTexture final : public RefCounted<IDirect3DTexture9> {
 public:
  // One level of A8R8G8B8 or X8R8G8B8. Its texels read as zero until written; what a draw
  // samples before the first unlock is undefined, as for a new Direct3D texture. Returns D3D_OK,
  // E_OUTOFMEMORY or D3DERR_OUTOFVIDEOMEMORY.
  static HRESULT Create(GlDevice* device, UINT width, UINT height, D3DFORMAT format,
                        GlTexture** out);

  // E_OUTOFMEMORY when there is no memory for the copy.
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                   DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;

  GLuint Name() const { return m_texture.get(); }
  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  std::uint64_t Serial() const { return m_serial; }
  std::uint64_t Version() const { return m_version; }  // one more at every unlock that writes

 private:
  GlTexture(GlDevice* device, UINT width, UINT height, D3DFORMAT format);
  ~GlTexture() override;

  GlDevice* m_device;
  UINT m_width;
  UINT m_height;
  D3DFORMAT m_format;
  std::uint64_t m_serial;
  std::uint64_t m_version = 0;
  PixelMemory m_lockCopy;  // only while locked
  GlTextureName m_texture;
  bool m_uploaded = false;  // GL holds texels that a lock must read back
  bool m_locked = false;
  bool m_lockReadOnly = false;
  RECT m_lockRect{};
};

// A system-memory picture; GetFrontBufferData and GetBackBufferData write into it.
class GlSurface final : public RefCounted<IDirect3DSurface9> {
 public:
  // A8R8G8B8 or X8R8G8B8. Returns D3D_OK, D3DERR_INVALIDCALL or E_OUTOFMEMORY.
  static HRESULT Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, GlSurface** out);

  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect() override;

  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  D3DFORMAT Format() const { return m_format; }
  D3DPOOL Pool() const { return m_pool; }
  int Pitch() const { return static_cast<int>(m_width) * 4; }
  BYTE* Bits() { return m_bits.get(); }

 private:
  GlSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool);
  ~GlSurface() override = default;

  UINT m_width;
  UINT m_height;
  D3DFORMAT m_format;
  D3DPOOL m_pool;
  PixelMemory m_bits;
  bool m_locked = false;
};

// A rectangle inside width x height: pRect null is the whole area; false when it is empty or
// reaches outside.
bool ResolveLockRect(const RECT* pRect, UINT width, UINT height, RECT* out);

}  // namespace qrx::gl
