/*
 * Overwrites the script and input globals with starting values; SetupLogo must then refill the
 * mesh pointers.
 */
#include "ProcessState.h"

#include "MyScript.h"
#include "SaverWnd.h"

void ResetProcessState() {
  g_script = LogoScript{};
  g_bClosingStarted = FALSE;
  g_bFirstMouseMove = TRUE;
  g_ptMouseStart = {0, 0};
  g_bMouseTriggered = FALSE;
}
