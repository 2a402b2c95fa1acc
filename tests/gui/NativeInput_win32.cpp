/*
 * Delivers test input straight to a window procedure through SendMessageA, which returns only once
 * the window has handled the message. Button 2 sends a middle press, 3 a right press, anything
 * else a left press.
 */
#include "tests/gui/NativeInput.h"

#include <windows.h>

namespace native_input {

void press(void* window, int h, int v, int button, int modifiers) {
    const UINT message = button == 2 ? WM_MBUTTONDOWN : button == 3 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const WPARAM keys = ((modifiers & 1) != 0 ? MK_SHIFT : 0) | ((modifiers & 2) != 0 ? MK_CONTROL : 0);
    SendMessageA(static_cast<HWND>(window), message, keys, MAKELPARAM(h, v));
}

void wheel(void* window, int h, int v, int delta) {
    POINT where{h, v};
    ClientToScreen(static_cast<HWND>(window), &where);
    // WM_MOUSEWHEEL takes screen coordinates in lParam, unlike the client ones of a button press,
    // and the signed delta in wParam's high word; the cast through short keeps a negative delta's
    // sign.
    SendMessageA(static_cast<HWND>(window), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                 MAKELPARAM(static_cast<WORD>(where.x), static_cast<WORD>(where.y)));
}

}  // namespace native_input
