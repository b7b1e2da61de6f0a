// Preloaded into the real program (LD_PRELOAD) to count the heap allocations its frames make: the
// frames are counted at glXSwapBuffers and glXCopySubBufferMESA (eglSwapBuffers on a Wayland
// surface of the program's own), and over a stretch of them every malloc, calloc and
// realloc is counted by thread and, on the drawing (main) thread, by whether the OpenGL driver
// made it inside a GL call. Under AddressSanitizer, whose allocator is in the program itself, the
// sanitizer's allocation hook counts instead of the interposed functions.
//
//   QRX_ALLOC_REPORT=FILE   where the counts go, written once the stretch is over
//   QRX_ALLOC_FROM_MS=N     the stretch starts with the first frame N ms after the first one
//   QRX_ALLOC_TO_MS=M       and ends with the first frame M ms after it
//
// FILE then holds "frames F\nms T\nprogram P\ndriver D\nother-threads O\n" (T: how long the
// stretch lasted) and, for each of the first few allocations counted as the program's, "at" and
// its call stack (object+offset).
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {

constexpr int kStackDepth = 32;
constexpr int kKeptStacks = 4;

// The driver's objects: an allocation with one of them on its stack is the driver's.
constexpr const char* kDriverObjects[] = {"libGLX",     "libGL.",  "libGLdispatch", "libglapi",
                                          "libgallium", "_dri.so", "libLLVM",       "libEGL"};

std::atomic<bool> g_counting{false};
std::atomic<long> g_program{0};
std::atomic<long> g_driver{0};
std::atomic<long> g_other{0};
pid_t g_mainThread = 0;
__thread int t_isMain __attribute__((tls_model("initial-exec"))) = -1;
__thread bool t_inHook __attribute__((tls_model("initial-exec"))) = false;

void* g_kept[kKeptStacks][kStackDepth];
int g_keptDepth[kKeptStacks];
std::atomic<int> g_keptCount{0};

bool IsMainThread() {
  if (t_isMain < 0) t_isMain = static_cast<pid_t>(syscall(SYS_gettid)) == g_mainThread ? 1 : 0;
  return t_isMain == 1;
}

bool InDriver(void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  for (const char* name : kDriverObjects)
    if (std::strstr(info.dli_fname, name) != nullptr) return true;
  return false;
}

void Count() {
  if (!g_counting.load(std::memory_order_relaxed) || t_inHook) return;
  if (!IsMainThread()) {
    ++g_other;
    return;
  }
  t_inHook = true;
  void* stack[kStackDepth];
  const int depth = backtrace(stack, kStackDepth);
  bool driver = false;
  for (int i = 1; i < depth && !driver; ++i) driver = InDriver(stack[i]);
  if (driver) {
    ++g_driver;
  } else {
    ++g_program;
    const int slot = g_keptCount.fetch_add(1);
    if (slot < kKeptStacks) {
      std::memcpy(g_kept[slot], stack, sizeof stack);
      g_keptDepth[slot] = depth;
    }
  }
  t_inHook = false;
}

void SanitizerMallocHook(const volatile void*, size_t) { Count(); }
void SanitizerFreeHook(const volatile void*) {}

long Env(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void Print(int fd, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n <= 0) return;
  const size_t length =
      static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
  [[maybe_unused]] const ssize_t written = write(fd, line, length);
}

void WriteReport(long frames, long ms) {
  const char* path = std::getenv("QRX_ALLOC_REPORT");
  if (path == nullptr) return;
  char temporary[4096];
  std::snprintf(temporary, sizeof temporary, "%s.part", path);
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Print(fd, "frames %ld\nms %ld\nprogram %ld\ndriver %ld\nother-threads %ld\n", frames, ms,
        g_program.load(), g_driver.load(), g_other.load());
  const int kept = g_keptCount.load() < kKeptStacks ? g_keptCount.load() : kKeptStacks;
  for (int k = 0; k < kept; ++k) {
    Print(fd, "at\n");
    for (int i = 1; i < g_keptDepth[k]; ++i) {
      Dl_info info;
      if (dladdr(g_kept[k][i], &info) != 0 && info.dli_fname != nullptr)
        Print(fd, "  %s+0x%lx %s\n", info.dli_fname,
              static_cast<unsigned long>(static_cast<char*>(g_kept[k][i]) -
                                         static_cast<char*>(info.dli_fbase)),
              info.dli_sname != nullptr ? info.dli_sname : "");
      else
        Print(fd, "  %p\n", g_kept[k][i]);
    }
  }
  close(fd);
  rename(temporary, path);
}

struct Stretch {
  long fromMs = 0;
  long toMs = 0;
  long firstSwapMs = -1;
  long startMs = 0;
  long counted = -1;  // frames counted so far; -1 before the stretch, -2 after it
};
Stretch g_stretch;

__attribute__((constructor)) void Start() {
  g_mainThread = getpid();
  g_stretch.fromMs = Env("QRX_ALLOC_FROM_MS", 11000);
  g_stretch.toMs = Env("QRX_ALLOC_TO_MS", 14000);
  // The unwinder loads itself on first use; that must not happen inside a count.
  void* warm[2];
  backtrace(warm, 2);
  using InstallFn = int (*)(void (*)(const volatile void*, size_t), void (*)(const volatile void*));
  if (auto install = reinterpret_cast<InstallFn>(
          dlsym(RTLD_DEFAULT, "__sanitizer_install_malloc_and_free_hooks")))
    install(SanitizerMallocHook, SanitizerFreeHook);  // both, or neither is taken
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
  Count();
  return __libc_realloc(p, size);
}

}  // extern "C"

namespace {

// A frame is over when it is handed to the window: swapped, or a part of it copied.
void FrameShown() {
  if (!IsMainThread() || g_stretch.counted == -2) return;
  const long now = NowMs();
  if (g_stretch.firstSwapMs < 0) g_stretch.firstSwapMs = now;
  if (g_stretch.counted < 0) {
    if (now - g_stretch.firstSwapMs < g_stretch.fromMs) return;
    g_stretch.counted = 0;
    g_stretch.startMs = now;
    g_counting = true;
    return;
  }
  ++g_stretch.counted;
  if (now - g_stretch.firstSwapMs < g_stretch.toMs) return;
  g_counting = false;
  WriteReport(g_stretch.counted, now - g_stretch.startMs);
  g_stretch.counted = -2;
}

using CopySubBufferFn = void (*)(void*, unsigned long, int, int, int, int);
CopySubBufferFn g_copySubBuffer = nullptr;

void CopySubBuffer(void* display, unsigned long drawable, int x, int y, int width, int height) {
  g_copySubBuffer(display, drawable, x, y, width, height);
  FrameShown();
}

// The program finds glXCopySubBufferMESA through GLX's lookup, so that is where it is wrapped.
using ProcFn = void (*)();
ProcFn Lookup(const char* name, const unsigned char* procName) {
  using GetProcFn = ProcFn (*)(const unsigned char*);
  const auto next = reinterpret_cast<GetProcFn>(dlsym(RTLD_NEXT, name));
  ProcFn found = next != nullptr ? next(procName) : nullptr;
  if (found != nullptr &&
      std::strcmp(reinterpret_cast<const char*>(procName), "glXCopySubBufferMESA") == 0) {
    g_copySubBuffer = reinterpret_cast<CopySubBufferFn>(found);
    return reinterpret_cast<ProcFn>(&CopySubBuffer);
  }
  return found;
}

}  // namespace

extern "C" {

void glXSwapBuffers(void* display, unsigned long drawable) {
  using SwapFn = void (*)(void*, unsigned long);
  static const auto next = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (next != nullptr) next(display, drawable);
  FrameShown();
}

ProcFn glXGetProcAddressARB(const unsigned char* name) {
  return Lookup("glXGetProcAddressARB", name);
}
ProcFn glXGetProcAddress(const unsigned char* name) { return Lookup("glXGetProcAddress", name); }

unsigned eglSwapBuffers(void* display, void* surface) {
  using SwapFn = unsigned (*)(void*, void*);
  static const auto next = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
  const unsigned result = next != nullptr ? next(display, surface) : 0;
  FrameShown();
  return result;
}

}  // extern "C"
