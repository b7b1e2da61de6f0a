// A bounds-checked cursor over a 3DS file in memory: the walk of a chunk's children (Start, Next,
// End) and the reads of a chunk's payload, shared by the reader and the dump tool. Every read is
// bounded by its chunk, every child by its parent, so nothing is read past a chunk or the file.
// Depends on platform/wintypes.h only.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/wintypes.h"

// ---- Little-endian values -----------------------------------------------------------------------

inline WORD Get16(const unsigned char* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

inline DWORD Get32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

inline float GetFloat(const unsigned char* p) { return std::bit_cast<float>(Get32(p)); }

// ---- The cursor ---------------------------------------------------------------------------------

// The record of one chunk. Reads from the chunk start at nStart + dwRead and add to dwRead.
struct T3dsChunk {
  WORD wId = 0;
  DWORD dwLength = 0;  // the whole chunk, header included
  DWORD dwRead = 0;    // bytes of the chunk consumed so far, header included
  size_t nStart = 0;   // where the chunk's header starts in the file
};

class C3dsCursor {
 public:
  // Chunks may nest this deep and no deeper.
  static constexpr int kMaxDepth = 64;

  C3dsCursor() = default;
  C3dsCursor(const void* data, size_t size);

  // The whole file as a chunk without a header: its children are the file's top-level chunks.
  // A chunk length is 32 bits, so nothing past 4 GiB is ever reached.
  T3dsChunk File() const;

  // The walk of a chunk's children:
  //   cursor.Start(chunk); while (cursor.Next(chunk, &child)) { ... } cursor.End(chunk);
  // Start marks the file damaged when the walk would nest deeper than kMaxDepth. Next reads the
  // next child's header and counts the whole child as read in its parent, so the walk always
  // moves forward; it returns false at the parent's end and once the file is damaged (a header
  // cut short, a length below the header's or past the parent). End counts the rest of the
  // chunk as read and leaves the level.
  void Start(T3dsChunk& chunk);
  bool Next(T3dsChunk& chunk, T3dsChunk* child);
  void End(T3dsChunk& chunk);
  template <typename Visit>
  void ForEachChild(T3dsChunk& chunk, Visit&& visit) {
    Start(chunk);
    T3dsChunk child;
    while (Next(chunk, &child)) visit(child);
    End(chunk);
  }

  // ---- Reads from a chunk's payload (none reads past the chunk) ------------------------------
  size_t Remaining(const T3dsChunk& chunk) const { return chunk.dwLength - chunk.dwRead; }
  // The next n bytes, consumed; null (and nothing consumed) when fewer remain.
  const unsigned char* Take(T3dsChunk& chunk, size_t n);
  bool Word(T3dsChunk& chunk, WORD* value);
  bool Float(T3dsChunk& chunk, float* value);
  // Copies what there is, up to max bytes; returns how many.
  size_t Bytes(T3dsChunk& chunk, void* dest, size_t max);
  // A 16-bit count and count x stride bytes. Returns the bytes, or null when either is cut
  // short, which marks the file damaged.
  const unsigned char* CountedArray(T3dsChunk& chunk, size_t stride, size_t* count);
  // A NUL-terminated string, cut to capacity - 1 characters; the cursor moves past its NUL (or to
  // the chunk's end). A null dest with capacity 0 skips it.
  void String(T3dsChunk& chunk, char* dest, size_t capacity);
  // The rest of the payload as a string: up to capacity - 1 bytes, the field zero-filled first.
  void FixedString(T3dsChunk& chunk, char* dest, size_t capacity);

  bool IsDamaged() const { return m_bDamaged; }
  void MarkDamaged() { m_bDamaged = true; }

  // For a dump that shows what a cut file holds: from now on, a child whose length runs past its
  // parent's end is cut to that end, and counted, instead of damaging the file. The length its
  // header gives stays in the file at the child's nStart + 2.
  void CutShortChildren() { m_bCutShort = true; }
  int CutChildren() const { return m_nCut; }

 private:
  const unsigned char* m_pData = nullptr;
  size_t m_nSize = 0;
  int m_nDepth = 0;
  bool m_bDamaged = false;
  bool m_bCutShort = false;
  int m_nCut = 0;
};
