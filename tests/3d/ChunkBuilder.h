// Builds 3DS files byte by byte for tests, the fuzz corpus and the benchmarks: a chunk is an id,
// a payload and children; its length is computed unless a test sets a wrong one on purpose.
// Depends on 3d/3dsChunks.h and the standard library.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "3d/3dsChunks.h"

namespace chunks {

using Bytes = std::vector<unsigned char>;

class Chunk {
 public:
  explicit Chunk(WORD id) : m_id(id) {}

  Chunk& U8(unsigned v) {
    m_payload.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Chunk& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Chunk& U32(DWORD v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Chunk& F32(float f) {
    DWORD v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Chunk& Str(const std::string& s) {  // with its NUL
    m_payload.insert(m_payload.end(), s.begin(), s.end());
    return U8(0);
  }
  Chunk& Raw(const Bytes& b) {
    m_payload.insert(m_payload.end(), b.begin(), b.end());
    return *this;
  }
  Chunk& Add(const Chunk& child) { return Raw(child.Build()); }
  // A length field that differs from the real size (for damaged files).
  Chunk& Length(DWORD length) {
    m_length = length;
    return *this;
  }

  Bytes Build() const {
    Bytes out(6 + m_payload.size());
    DWORD length = m_length ? *m_length : static_cast<DWORD>(out.size());
    out[0] = static_cast<unsigned char>(m_id & 0xFF);
    out[1] = static_cast<unsigned char>(m_id >> 8);
    for (int k = 0; k < 4; ++k) out[2 + k] = static_cast<unsigned char>(length >> (8 * k));
    if (!m_payload.empty()) std::memcpy(out.data() + 6, m_payload.data(), m_payload.size());
    return out;
  }

 private:
  WORD m_id;
  Bytes m_payload;
  std::optional<DWORD> m_length;
};

// ---- Common pieces ------------------------------------------------------------------------------

inline Chunk Version(DWORD v) { return Chunk(CHUNK_M3D_VERSION).U32(v); }

inline Chunk Color24(unsigned r, unsigned g, unsigned b, WORD id = CHUNK_COLOR_24) {
  return Chunk(id).U8(r).U8(g).U8(b);
}

inline Chunk IntPercent(int v) { return Chunk(CHUNK_INT_PERCENTAGE).U16(static_cast<unsigned>(v)); }
inline Chunk FloatPercent(float v) { return Chunk(CHUNK_FLOAT_PERCENTAGE).F32(v); }

inline Chunk MaterialChunk(const std::string& name, unsigned r = 200, unsigned g = 100,
                           unsigned b = 50) {
  return Chunk(CHUNK_MAT_ENTRY)
      .Add(Chunk(CHUNK_MAT_NAME).Str(name))
      .Add(Chunk(CHUNK_MAT_DIFFUSE).Add(Color24(r, g, b)));
}

struct Tri {
  unsigned a, b, c;
};
struct Vec {
  float x, y, z;
};

inline Chunk PointArray(const std::vector<Vec>& points) {
  Chunk c(CHUNK_POINT_ARRAY);
  c.U16(static_cast<unsigned>(points.size()));
  for (const Vec& p : points) c.F32(p.x).F32(p.y).F32(p.z);
  return c;
}

// A FACE_ARRAY with its material group (when named) and smoothing values (when given) inside.
inline Chunk FaceArray(const std::vector<Tri>& faces, const std::string& material = "",
                       const std::vector<DWORD>& smoothing = {}) {
  Chunk c(CHUNK_FACE_ARRAY);
  c.U16(static_cast<unsigned>(faces.size()));
  for (const Tri& t : faces) c.U16(t.a).U16(t.b).U16(t.c).U16(7);
  if (!material.empty()) {
    Chunk group(CHUNK_MSH_MAT_GROUP);
    group.Str(material).U16(static_cast<unsigned>(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) group.U16(static_cast<unsigned>(i));
    c.Add(group);
  }
  if (!smoothing.empty()) {
    Chunk s(CHUNK_SMOOTH_GROUP);
    for (DWORD v : smoothing) s.U32(v);
    c.Add(s);
  }
  return c;
}

inline Chunk MeshObject(const std::string& name, const std::vector<Vec>& points,
                        const std::vector<Tri>& faces, const std::string& material = "",
                        const std::vector<DWORD>& smoothing = {}) {
  return Chunk(CHUNK_NAMED_OBJECT)
      .Str(name)
      .Add(Chunk(CHUNK_N_TRI_OBJECT)
               .Add(PointArray(points))
               .Add(FaceArray(faces, material, smoothing)));
}

// M3DMAGIC { M3D_VERSION 3, MDATA { MESH_VERSION, children... } }
inline Bytes File(const std::vector<Chunk>& mdataChildren, DWORD version = 3) {
  Chunk mdata(CHUNK_MDATA);
  mdata.Add(Chunk(CHUNK_MESH_VERSION).U32(3));
  for (const Chunk& c : mdataChildren) mdata.Add(c);
  return Chunk(CHUNK_M3DMAGIC).Add(Version(version)).Add(mdata).Build();
}

// A flat grid of (cols + 1) x (rows + 1) vertices and 2 x cols x rows faces, every face in
// smoothing group 1: the benchmarks' and the corpus's larger meshes.
inline Chunk GridObject(const std::string& name, int cols, int rows,
                        const std::string& material = "") {
  std::vector<Vec> points;
  std::vector<Tri> faces;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c)
      points.push_back(
          {static_cast<float>(c), static_cast<float>((c * 7 + r * 3) % 5), static_cast<float>(r)});
  auto at = [cols](int c, int r) { return static_cast<unsigned>(r * (cols + 1) + c); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      faces.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1)});
      faces.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1)});
    }
  return MeshObject(name, points, faces, material, std::vector<DWORD>(faces.size(), 1));
}

}  // namespace chunks
