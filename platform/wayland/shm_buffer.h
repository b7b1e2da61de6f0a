// A wl_buffer in shared memory of our own (a memfd), mapped for us to read or write: what
// screencopy copies an output into, and the picture of a cover. Depends on libwayland-client.
#pragma once

#include <cstdint>
#include <memory>

struct wl_shm;
struct wl_buffer;

namespace qrx::wayland {

class ShmBuffer {
 public:
  // format: a wl_shm format (XRGB8888 is 1). Null when the memory or the buffer cannot be had.
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, int stride,
                                           std::uint32_t format);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Buffer() const { return m_buffer; }
  std::uint8_t* Bits() const { return m_bits; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_stride; }
  // Every pixel 0xFFRRGGBB.
  void Fill(std::uint32_t rgb);

 private:
  ShmBuffer() = default;
  wl_buffer* m_buffer = nullptr;
  std::uint8_t* m_bits = nullptr;
  std::size_t m_size = 0;
  int m_width = 0, m_height = 0, m_stride = 0;
};

}  // namespace qrx::wayland
