// Reading the files the program needs (the model, the settings) without hanging on one: only a
// regular file is read, a FIFO or device in its place is never waited on, and a termination
// signal ends the program while the main thread waits on a file (FileWaitScope). Depends on POSIX
// and signals.h.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Whether path names a regular file, after symlinks.
bool IsRegularFile(const std::string& path);

enum class FileRead {
  kRead,
  kCannotOpen,  // missing, not allowed, or not a regular file
  kTooLarge,    // larger than allowed: refused from its size, nothing read
  kUnreadable,  // opened, but a read failed or there was no memory for it
};

// The whole regular file at path in *bytes (with one spare byte after *size), read with buffered
// input. The file is opened without waiting and read only once it is seen to be a regular file
// of at most maxSize bytes.
FileRead ReadRegularFile(const char* path, size_t maxSize, std::unique_ptr<unsigned char[]>* bytes,
                         size_t* size);
