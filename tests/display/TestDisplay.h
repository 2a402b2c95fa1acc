#pragma once
// A display for the tests that open real windows. On Linux the first call
// starts a private Xvfb server for this process (it is stopped when the
// process ends) and points DISPLAY at it, so programs the test starts see it
// too; a DISPLAY already set is used only when no server can be started.
// Under Wine the display is Wine's.
#include <string>

// False with the reason when no display can be had.
bool ensureTestDisplay(std::string& reason);
