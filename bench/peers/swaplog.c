/* Counts a GL program's presented frames: preloaded into it, wraps glXSwapBuffers,
 * eglSwapBuffers and glXCopySubBufferMESA (a program finds that one through glXGetProcAddress,
 * wrapped too) and writes each frame's CLOCK_MONOTONIC time into the file named by QRX_SWAPLOG,
 * which the peer benchmark reads while the program runs. It has no constructor and leaves
 * LD_PRELOAD as it is: under taskset it is loaded into taskset first, and clearing the variable
 * there would keep it from the program taskset starts, whose swaps would go uncounted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum { kCapacity = 1 << 17 };

struct SwapLog {
  volatile uint64_t count;
  int64_t stamps[kCapacity]; /* ns, CLOCK_MONOTONIC; the first kCapacity swaps */
};

static struct SwapLog* Log(void) {
  static struct SwapLog* log;
  static int tried;
  if (tried) return log;
  tried = 1;
  const char* path = getenv("QRX_SWAPLOG");
  if (!path) return NULL;
  int fd = open(path, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return NULL;
  if (ftruncate(fd, sizeof(struct SwapLog)) == 0) {
    void* p = mmap(NULL, sizeof(struct SwapLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) log = p;
  }
  close(fd);
  return log;
}

static void Note(void) {
  struct SwapLog* log = Log();
  if (!log) return;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t n = log->count;
  if (n < kCapacity) log->stamps[n] = (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
  log->count = n + 1;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*next)(void*, unsigned long);
  if (!next) next = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
  next(display, drawable);
  Note();
}

unsigned eglSwapBuffers(void* display, void* surface) {
  static unsigned (*next)(void*, void*);
  if (!next) next = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
  unsigned ok = next(display, surface);
  Note();
  return ok;
}

typedef void (*ProcFn)(void);
typedef void (*CopySubBufferFn)(void*, unsigned long, int, int, int, int);
static CopySubBufferFn g_copySubBuffer;

static void CopySubBuffer(void* display, unsigned long drawable, int x, int y, int w, int h) {
  g_copySubBuffer(display, drawable, x, y, w, h);
  Note();
}

static ProcFn Lookup(const char* which, const unsigned char* name) {
  ProcFn (*next)(const unsigned char*) = (ProcFn(*)(const unsigned char*))dlsym(RTLD_NEXT, which);
  ProcFn found = next ? next(name) : NULL;
  if (found && strcmp((const char*)name, "glXCopySubBufferMESA") == 0) {
    g_copySubBuffer = (CopySubBufferFn)found;
    return (ProcFn)CopySubBuffer;
  }
  return found;
}

ProcFn glXGetProcAddressARB(const unsigned char* name) {
  return Lookup("glXGetProcAddressARB", name);
}
ProcFn glXGetProcAddress(const unsigned char* name) { return Lookup("glXGetProcAddress", name); }
