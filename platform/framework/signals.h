// Termination signals: SIGTERM, SIGINT and SIGHUP (how screen-saver daemons, lockers, session
// managers and a terminal end a program) end it through its ordinary close path, so the device and
// the X resources are released as after a key press, and then by the signal itself, so the sender
// sees it in the wait status. Depends on Qt Widgets (QSocketNotifier).
#pragma once

// Routes the three signals to the running application's event loop: their handler only writes to
// a pipe that the loop watches. Open boxes and dialogs then end as if cancelled and the main
// window is closed (WM_CLOSE). Called once the QApplication exists.
void InstallTerminationSignals();
// Gives the three signals back their default action (after the application has gone).
void RestoreTerminationSignals();
// When one of the three came, ends the process by it (its default action) and does not return;
// otherwise returns at once. Called once everything has been released.
void EndByTerminationSignal();
