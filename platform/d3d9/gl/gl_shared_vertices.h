// Which vertices of a buffer are the same, byte for byte: a triangle list drawn through these
// indices shades each such vertex once instead of once per corner that repeats it, and draws
// exactly the same triangles. Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qrx::gl {

// For each of `count` vertices at data, data + stride, ..., the index of the first vertex whose
// first vertexBytes bytes equal its own (itself when none comes before it).
std::vector<std::uint32_t> FirstEqualVertices(const unsigned char* data, size_t count,
                                              size_t stride, size_t vertexBytes);

}  // namespace qrx::gl
