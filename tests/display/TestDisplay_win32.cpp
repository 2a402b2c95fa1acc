#include "tests/display/TestDisplay.h"

// Windows programs run under Wine inside the display the test run started.
bool ensureTestDisplay(std::string& /*reason*/) {
    return true;
}
