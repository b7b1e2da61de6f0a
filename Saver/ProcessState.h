// The state the program keeps for the whole process, one saver a process: the logo's script
// (g_script, MyScript.h) and the saver window's input flags (SaverWnd.h). Depends on both.
#pragma once

// Puts both back as the process starts with them, for another run in the same process (tests).
void ResetProcessState();
