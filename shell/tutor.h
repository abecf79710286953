// The whole tutor: start-up in its fixed order, the main loop, the orderly end.
#pragma once

// Puts every run-wide variable back to its start value (a new run).
void ResetRunState();
// Runs the tutor on the current backend; returns the exit code (0).
int RunTutor();
// Wires the menu items to their commands.
void WireMenuCommands();
