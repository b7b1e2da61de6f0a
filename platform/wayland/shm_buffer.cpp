/*
 * Makes wl_buffers whose pixels both this process and the compositor reach, through a memfd mapped
 * shared. The object owns the mapping and the wl_buffer until it is destroyed, while the
 * descriptor and the pool last only through Create.
 */
#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

namespace qrx::wayland {

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, int stride,
                                             std::uint32_t format) {
  // Four bytes a pixel: a width of 1920 needs a stride of at least 7680, and anything more is
  // padding.
  if (shm == nullptr || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = memfd_create("qrxlogo-shm", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return nullptr;
  }
  void* bits = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (bits == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  close(fd);  // the compositor has its own copy of the descriptor once the request is sent
  auto b = std::unique_ptr<ShmBuffer>(new ShmBuffer);
  b->m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  // The buffer keeps the pool's memory alive, so the pool itself can go now.
  wl_shm_pool_destroy(pool);
  b->m_bits = static_cast<std::uint8_t*>(bits);
  b->m_size = size;
  b->m_width = width;
  b->m_height = height;
  b->m_stride = stride;
  return b;
}

ShmBuffer::~ShmBuffer() {
  if (m_buffer != nullptr) wl_buffer_destroy(m_buffer);
  if (m_bits != nullptr) munmap(m_bits, m_size);
}

void ShmBuffer::Fill(std::uint32_t rgb) {
  const std::uint32_t pixel = 0xFF000000u | rgb;
  for (int y = 0; y < m_height; ++y) {
    // The stride counts bytes, so it is added before the cast; padding past the width is left
    // alone.
    auto* row = reinterpret_cast<std::uint32_t*>(m_bits + static_cast<std::size_t>(y) * m_stride);
    std::fill(row, row + m_width, pixel);
  }
}

}  // namespace qrx::wayland
