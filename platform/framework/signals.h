// Termination signals: SIGTERM, SIGINT and SIGHUP (how screen-saver daemons, lockers, session
// managers and a terminal end a program) end it through its ordinary close path, so the device and
// the X resources are released as after a key press, and then by the signal itself, so the sender
// sees it in the wait status. Depends on Qt Widgets (QSocketNotifier).
#pragma once

#include <csignal>

// Routes the three signals to the running application's event loop: their handler only writes to
// a pipe that the loop watches. Open boxes and dialogs then end as if cancelled, and closeProgram
// closes the program (queued: behind the modal loops that were open). A close that has not ended
// the process half a second after the first signal (an X server that does not answer holds it)
// is cut short: the process ends by the signal then and there (a timer that wakes a thread of its
// own, so a main thread waiting in the kernel does not hold the end). Called once the
// QApplication exists.
void InstallTerminationSignals(void (*closeProgram)(bool queued));
// Gives the three signals back their default action (after the application has gone).
void RestoreTerminationSignals();
// When one of the three came, ends the process by it (its default action) and does not return;
// otherwise returns at once. Called once everything has been released.
void EndByTerminationSignal();

// While one exists, the three signals wait: blocked in the calling thread and in the threads it
// starts meanwhile (those keep them blocked). One that came acts as the scope ends, under the
// action then in force. For a moment that must not be cut short, such as a temporary folder's life.
class CTerminationSignalsHeld {
 public:
  CTerminationSignalsHeld();
  ~CTerminationSignalsHeld();
  CTerminationSignalsHeld(const CTerminationSignalsHeld&) = delete;
  CTerminationSignalsHeld& operator=(const CTerminationSignalsHeld&) = delete;

 private:
  sigset_t m_previous;
};

// While one exists, the three signals end the program at once by their default action, and one
// that came before ends it as the scope begins: the main thread is about to wait on a file (a hung
// network mount can hold a read for good), and the event loop that would close the program cannot
// run meanwhile. Scopes nest. Only around file access, never around a box.
class FileWaitScope {
 public:
  FileWaitScope();
  ~FileWaitScope();
  FileWaitScope(const FileWaitScope&) = delete;
  FileWaitScope& operator=(const FileWaitScope&) = delete;

 private:
  bool m_bActive = false;  // the signals were routed to the loop when it began
};
