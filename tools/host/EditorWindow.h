#pragma once
// A top-level native window to parent a module's editor: an X11 window on its
// own Display connection on Linux, a Win32 window on Windows. Hidden for the
// validation checks, shown by `quorl-host edit`.
#include <cstdint>
#include <vector>

class EditorWindow {
public:
    // The client area is width x height pixels.
    EditorWindow(int width, int height, bool visible, const char* title);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The parent to pass with effEditOpen (HWND, or the X11 Window id); null
    // where no window can be made (no display).
    void* handle() const { return handle_; }
    // Delivers pending window messages, as a host's user-interface loop would.
    void pumpMessages();
    // The user asked to close the window (its close box, or the window manager).
    bool closeRequested() const { return closeRequested_; }
    void resize(int width, int height);
    // Destroys the native window now, before the editor in it is closed, as
    // some hosts do.
    void destroy();
    // The client area's pixels as 0xFFRRGGBB, rows top to bottom, including
    // the editor's child window.
    bool capture(std::vector<std::uint32_t>& pixels, int& width, int& height);

    // Where the client area's top-left pixel is on the screen.
    bool screenOrigin(int& x, int& y) const;

    // Whether windows can be made here at all (a display to connect to).
    static bool available();

private:
    void* handle_ = nullptr;
    void* native_ = nullptr;  // the X11 Display of this window's own connection
    int width_ = 0;
    int height_ = 0;
    bool closeRequested_ = false;
};
