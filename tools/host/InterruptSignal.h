#pragma once
// Ctrl-C (and, on POSIX, SIGTERM) as a flag that a loop polls, so that a
// long-running command ends cleanly instead of being killed.
void installInterruptHandler();
bool interruptRequested();
