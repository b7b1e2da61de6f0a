#include "signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
// The first of them that came; the program ends by it once it has closed.
volatile sig_atomic_t g_received = 0;
bool g_installed = false;
int g_fileWaits = 0;
// CTerminationSignalsHeld scopes alive, in any thread.
std::atomic<int> g_held{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// ---- The close's watchdog -----------------------------------------------------------------------
// The orderly close needs the X server (windows destroyed, the device released), and a server
// that does not answer (stopped, or hung) would hold it for as long: a host expects its saver
// gone within a fraction of a second of its signal. The watchdog, armed by the first signal, ends
// the process by that signal once the close has had its time, whatever it waits on. Its timer
// wakes a thread of its own: a process-wide timer signal goes to the main thread, and one waiting
// in the kernel where a caught signal cannot reach it (a page fault on a busy disk) would take
// it only once that wait ends. A signal whose action is the default ends every thread at once.
constexpr long kCloseBoundNs = 500'000'000;
constexpr int kWatchdogSignal = SIGALRM;
timer_t g_watchdog{};
bool g_haveWatchdog = false;
std::atomic<pid_t> g_watchdogThread{0};

// Async-signal-safe: timer_settime.
void ArmWatchdog(long ns) {
  if (!g_haveWatchdog) return;
  itimerspec when{};
  when.it_value.tv_sec = ns / 1'000'000'000;
  when.it_value.tv_nsec = ns % 1'000'000'000;
  timer_settime(g_watchdog, 0, &when, nullptr);
}

// Made with every signal blocked, it takes only its timer's, by sigwait. A start-up runtime
// folder's hold is let finish (the folder goes with it) before the signal acts.
void* WatchdogThread(void*) {
  g_watchdogThread = static_cast<pid_t>(syscall(SYS_gettid));
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, kWatchdogSignal);
  for (;;) {
    int woken = 0;
    if (sigwait(&alarm, &woken) != 0) continue;
    const int number = g_received;
    if (number == 0) continue;
    if (g_held.load() > 0) {
      ArmWatchdog(kCloseBoundNs / 10);
      continue;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(number);
  }
  return nullptr;
}

void InstallWatchdog() {
  if (g_haveWatchdog) return;
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  const bool made = pthread_create(&thread, nullptr, WatchdogThread, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!made) return;
  pthread_detach(thread);
  while (g_watchdogThread.load() == 0) sched_yield();
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = kWatchdogSignal;
  event._sigev_un._tid = g_watchdogThread.load();  // sigev_notify_thread_id, which glibc 2.36 lacks
  g_haveWatchdog = timer_create(CLOCK_MONOTONIC, &event, &g_watchdog) == 0;
}

// Only what is safe in a signal handler: a store, one write to a non-blocking pipe and, for the
// first signal, the watchdog armed.
void OnSignal(int number) {
  const int saved = errno;
  if (g_received == 0) {
    g_received = number;
    ArmWatchdog(kCloseBoundNs);
  }
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void (*g_closeProgram)(bool queued) = nullptr;

// Boxes and dialogs, innermost first, end as if cancelled, and the program is closed: at once from
// the main loop; queued behind the modal loops, whose callers (a window's creation, say) finish
// first.
void EndTheProgram() {
  bool modal = false;
  for (QWidget* w = QApplication::activeModalWidget(); w; w = QApplication::activeModalWidget()) {
    modal = true;
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->close();
    if (w->isVisible()) break;  // it refused: nothing more to do from here
  }
  if (g_closeProgram) g_closeProgram(modal);
}

void Drain() {
  char buffer[16];
  while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace

void InstallTerminationSignals(void (*closeProgram)(bool queued)) {
  g_closeProgram = closeProgram;
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    Drain();
    EndTheProgram();
  });
  InstallWatchdog();
  SetHandler(OnSignal);
  g_installed = true;
}

void RestoreTerminationSignals() {
  g_installed = false;
  for (int number : kSignals) std::signal(number, SIG_DFL);
}

void EndByTerminationSignal() {
  const int number = g_received;
  if (number == 0) return;
  // Whoever sent it reads from the wait status that the signal ended us, as it would for any
  // program that did not catch it.
  std::fflush(nullptr);
  std::signal(number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(number);
}

CTerminationSignalsHeld::CTerminationSignalsHeld() {
  ++g_held;
  sigset_t set;
  sigemptyset(&set);
  for (int number : kSignals) sigaddset(&set, number);
  pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

CTerminationSignalsHeld::~CTerminationSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
  --g_held;
}

// The default action, not a handler: only a signal that kills wakes a wait that the kernel lets
// nothing else end (a hard network mount's).
FileWaitScope::FileWaitScope() : m_bActive(g_installed) {
  if (!m_bActive || g_fileWaits++ > 0) return;
  SetHandler(SIG_DFL);
  EndByTerminationSignal();
}

FileWaitScope::~FileWaitScope() {
  if (!m_bActive || --g_fileWaits > 0 || !g_installed) return;
  SetHandler(OnSignal);
}
