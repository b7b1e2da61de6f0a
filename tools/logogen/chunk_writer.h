// Writes the nested, length-prefixed chunks of a 3DS file into a byte buffer.
// Standard library only; all numbers little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace logogen {

class ChunkWriter {
 public:
  // Opens a chunk; its length is filled in when the matching End() runs.
  void Begin(uint16_t id);
  void End();

  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I16(int16_t v);
  void F32(float v);
  void String(const std::string& s);  // NUL-terminated

  // The finished bytes; every opened chunk must have been ended.
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  bool Balanced() const { return m_open.empty(); }

 private:
  std::vector<uint8_t> m_bytes;
  std::vector<size_t> m_open;  // start offsets of the chunks not yet ended
};

}  // namespace logogen
