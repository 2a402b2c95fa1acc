#pragma once
// Input sent to a window the way its window system delivers it, for the tests
// of frames in real windows: X11 events sent to the window on a connection of
// the test's own, Win32 messages sent to the window procedure.
namespace native_input {

// A press of button (1 left, 2 middle, 3 right; on X11 also 4 to 7, the
// wheel) at (h, v) in the window, with Shift (1) and Ctrl (2) held.
void press(void* window, int h, int v, int button, int modifiers = 0);
// A wheel turn of delta units (120 to a notch) at (h, v) in the window. X11
// knows whole notches only: one button 4 or 5 press per 120 units.
void wheel(void* window, int h, int v, int delta);

}  // namespace native_input
