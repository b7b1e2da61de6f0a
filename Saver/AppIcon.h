// The program's icon (resource 128): a small clock face of rings in the logo's colours, drawn in
// code and registered with the framework. Depends on the framework's icon resources and Qt Gui.
#pragma once

// Registers icon 128 once a GUI application exists; later calls do nothing.
void RegisterProgramIcon();
