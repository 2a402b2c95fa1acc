/*
 * grabScreen ignores its arguments and always answers false.
 */
#include "ScreenGrab.h"

bool grabScreen(const char*, int, int, int, int) {
    return false;
}
