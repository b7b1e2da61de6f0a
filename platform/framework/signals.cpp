#include "signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/framework/app.h"
#include "platform/framework/wnd.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
// The first of them that came; the program ends by it once it has closed.
volatile sig_atomic_t g_received = 0;
bool g_installed = false;
int g_fileWaits = 0;

// Only what is safe in a signal handler: a store and one write to a non-blocking pipe.
void OnSignal(int number) {
  const int saved = errno;
  if (g_received == 0) g_received = number;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

// Boxes and dialogs, innermost first, end as if cancelled, and the main window gets WM_CLOSE: at
// once from the main loop; queued behind the modal loops, whose callers (a window's creation,
// say) finish first.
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
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (!main) return;
  if (modal)
    main->PostMessage(WM_CLOSE);
  else
    main->SendMessage(WM_CLOSE);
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

void InstallTerminationSignals() {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    Drain();
    EndTheProgram();
  });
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
  sigset_t set;
  sigemptyset(&set);
  for (int number : kSignals) sigaddset(&set, number);
  pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

CTerminationSignalsHeld::~CTerminationSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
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
