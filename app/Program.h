#pragma once
// The program's run, from the confirmation gate to the end of the update
// window, on the application object that main() created. Every window goes
// through the current UI service, so tests can drive the whole run.

// Creates the main update window (hidden) and the confirmation window, runs
// the confirmation modally, asks the application to quit unless the start was
// confirmed, then runs the message loop, which shows the main window once.
// Returns the process's exit code.
int RunProgram();
