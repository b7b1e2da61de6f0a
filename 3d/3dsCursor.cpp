/*
 * Walks nested 3DS chunks and reads their payloads from memory. Each chunk record carries its own
 * read position, while the cursor holds what the whole walk shares: the bytes, the depth and the
 * damage mark. Next moves the parent past the whole child at once, so a visitor may read all, part
 * or none of the child. Payload reads go through Take, which checks the bounds. Start and End must
 * be paired, since they count the depth.
 */
#include "3dsCursor.h"

#include <algorithm>
#include <cstring>

namespace {
// A 16-bit id, then a 32-bit length.
constexpr DWORD kHeaderBytes = 6;
}  // namespace

C3dsCursor::C3dsCursor(const void* data, size_t size)
    : m_pData(static_cast<const unsigned char*>(data)), m_nSize(data ? size : 0) {}

T3dsChunk C3dsCursor::File() const {
  return T3dsChunk{0, static_cast<DWORD>(std::min<size_t>(m_nSize, 0xFFFFFFFFu)), 0, 0};
}

void C3dsCursor::Start(T3dsChunk&) {
  if (++m_nDepth > kMaxDepth) MarkDamaged();
}

bool C3dsCursor::Next(T3dsChunk& chunk, T3dsChunk* child) {
  if (m_bDamaged) return false;
  // Measured before the header is taken, because the child's length includes its header.
  const DWORD left = chunk.dwLength - chunk.dwRead;
  if (left == 0) return false;
  const unsigned char* header = Take(chunk, kHeaderBytes);
  if (!header) {
    MarkDamaged();
    return false;
  }
  child->wId = Get16(header);
  child->dwLength = Get32(header + 2);
  child->dwRead = kHeaderBytes;
  // Take has already moved dwRead past the header, hence the subtraction.
  child->nStart = chunk.nStart + chunk.dwRead - kHeaderBytes;
  if (child->dwLength > left && m_bCutShort && child->dwLength >= kHeaderBytes) {
    child->dwLength = left;
    ++m_nCut;
  }
  if (child->dwLength < kHeaderBytes || child->dwLength > left) {
    MarkDamaged();
    return false;
  }
  // The header is already counted, so a child of 20 bytes adds 14.
  chunk.dwRead += child->dwLength - kHeaderBytes;
  return true;
}

void C3dsCursor::End(T3dsChunk& chunk) {
  chunk.dwRead = chunk.dwLength;
  --m_nDepth;
}

const unsigned char* C3dsCursor::Take(T3dsChunk& chunk, size_t n) {
  if (Remaining(chunk) < n) return nullptr;
  const unsigned char* p = m_pData + chunk.nStart + chunk.dwRead;
  chunk.dwRead += static_cast<DWORD>(n);
  return p;
}

bool C3dsCursor::Word(T3dsChunk& chunk, WORD* value) {
  const unsigned char* p = Take(chunk, 2);
  if (p) *value = Get16(p);
  return p != nullptr;
}

bool C3dsCursor::Float(T3dsChunk& chunk, float* value) {
  const unsigned char* p = Take(chunk, 4);
  if (p) *value = GetFloat(p);
  return p != nullptr;
}

size_t C3dsCursor::Bytes(T3dsChunk& chunk, void* dest, size_t max) {
  const size_t n = std::min(max, Remaining(chunk));
  if (n > 0) std::memcpy(dest, Take(chunk, n), n);
  return n;
}

const unsigned char* C3dsCursor::CountedArray(T3dsChunk& chunk, size_t stride, size_t* count) {
  WORD n = 0;
  // Dividing avoids an overflowing product; stride must not be 0. With 100 bytes left and a stride
  // of 12, at most 8 entries pass.
  const unsigned char* p =
      Word(chunk, &n) && Remaining(chunk) / stride >= n ? Take(chunk, stride * n) : nullptr;
  if (!p) MarkDamaged();
  *count = n;
  return p;
}

void C3dsCursor::String(T3dsChunk& chunk, char* dest, size_t capacity) {
  const size_t left = Remaining(chunk);
  const unsigned char* p = Take(chunk, 0);
  const void* nul = left > 0 ? std::memchr(p, 0, left) : nullptr;
  const size_t length =
      nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - p) : left;
  if (capacity > 0) {
    const size_t kept = std::min(length, capacity - 1);
    if (kept > 0) std::memcpy(dest, p, kept);
    dest[kept] = '\0';
  }
  // The whole string is consumed even when dest kept less: "Box01" with capacity 4 stores "Box"
  // and moves 6 bytes.
  Take(chunk, nul ? length + 1 : length);
}

void C3dsCursor::FixedString(T3dsChunk& chunk, char* dest, size_t capacity) {
  std::memset(dest, 0, capacity);
  // capacity must be at least 1, or the subtraction wraps.
  Bytes(chunk, dest, capacity - 1);
}
