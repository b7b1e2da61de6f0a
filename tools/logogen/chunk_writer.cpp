/*
 * Appends values to one buffer, low byte first, and writes each chunk's length as a placeholder
 * that End fills in once the contents are known. End closes the chunk begun last, so calls must
 * pair up like brackets.
 */
#include "chunk_writer.h"

#include <bit>
#include <cstring>

namespace logogen {

void ChunkWriter::Begin(uint16_t id) {
  m_open.push_back(m_bytes.size());
  U16(id);
  U32(0);
}

void ChunkWriter::End() {
  const size_t start = m_open.back();
  m_open.pop_back();
  const auto length = static_cast<uint32_t>(m_bytes.size() - start);
  // The length includes the six-byte header, so an empty chunk stores 6.
  for (int i = 0; i < 4; ++i) m_bytes[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
}

void ChunkWriter::U8(uint8_t v) { m_bytes.push_back(v); }

void ChunkWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void ChunkWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v));
  U16(static_cast<uint16_t>(v >> 16));
}

void ChunkWriter::I16(int16_t v) { U16(static_cast<uint16_t>(v)); }

void ChunkWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }

void ChunkWriter::String(const std::string& s) {
  m_bytes.insert(m_bytes.end(), s.begin(), s.end());
  U8(0);
}

}  // namespace logogen
