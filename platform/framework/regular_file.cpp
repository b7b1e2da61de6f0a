#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "platform/framework/signals.h"

namespace {

bool IsRegular(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Opening a FIFO for reading waits for a writer, and opening a device can do anything, so a path
// that is not a regular file is not opened at all; the non-blocking open and the look at what
// was opened cover one swapped in after that.
std::FILE* OpenRegular(const char* path) {
  if (!IsRegular(path)) return nullptr;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::FILE* file = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
    file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

}  // namespace

bool IsRegularFile(const std::string& path) {
  FileWaitScope wait;
  return IsRegular(path.c_str());
}

FileRead ReadRegularFile(const char* path, size_t maxSize, std::unique_ptr<unsigned char[]>* bytes,
                         size_t* size) {
  *size = 0;
  FileWaitScope wait;
  std::FILE* file = path ? OpenRegular(path) : nullptr;
  if (!file) return FileRead::kCannotOpen;
  FileRead result = FileRead::kUnreadable;
  struct stat st {};
  const bool sized = fstat(fileno(file), &st) == 0 && st.st_size >= 0;
  if (sized && static_cast<unsigned long long>(st.st_size) > maxSize) {
    result = FileRead::kTooLarge;
  } else if (sized) {
    const size_t length = static_cast<size_t>(st.st_size);
    // Not zero-filled: every byte is read over at once.
    bytes->reset(new (std::nothrow) unsigned char[length + 1]);
    if (*bytes) {
      *size = std::fread(bytes->get(), 1, length, file);
      if (!std::ferror(file)) result = FileRead::kRead;
    }
  }
  std::fclose(file);
  return result;
}
