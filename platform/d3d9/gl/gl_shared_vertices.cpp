#include "platform/d3d9/gl/gl_shared_vertices.h"

#include <bit>
#include <cstring>

namespace qrx::gl {

namespace {

// Eight bytes at a time (a vertex is a few floats), each word mixed in by a multiply.
std::uint64_t Hash(const unsigned char* p, size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; n > 0; --n, ++p) h = (h ^ *p) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

}  // namespace

std::vector<std::uint32_t> FirstEqualVertices(const unsigned char* data, size_t count,
                                              size_t stride, size_t vertexBytes) {
  std::vector<std::uint32_t> first(count);
  // Open addressing, at most half full; a slot holds a vertex's index + 1.
  const size_t size = std::bit_ceil(2 * count + 1);
  std::vector<std::uint32_t> slots(size, 0);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* v = data + i * stride;
    size_t s = Hash(v, vertexBytes) & (size - 1);
    for (;; s = (s + 1) & (size - 1)) {
      if (slots[s] == 0) {
        slots[s] = static_cast<std::uint32_t>(i + 1);
        first[i] = static_cast<std::uint32_t>(i);
        break;
      }
      const size_t j = slots[s] - 1;
      if (std::memcmp(data + j * stride, v, vertexBytes) == 0) {
        first[i] = static_cast<std::uint32_t>(j);
        break;
      }
    }
  }
  return first;
}

}  // namespace qrx::gl
