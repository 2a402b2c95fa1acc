#pragma once
// Frame windows on Windows: children of the HWND the host passes to the
// editor, of a window class "Plugin" + the module handle in hexadecimal,
// registered by the first frame window of the module and removed with the
// last. The host's message loop delivers their messages to the window
// procedure, which turns presses, wheel turns, paints and the destruction
// into listener calls.
#include "platform/WindowSystem.h"

#include <memory>
#include <unordered_map>

namespace platform {

// One frame window's record, kept in its user data slot.
struct Win32ChildWindow;

class Win32WindowSystem final : public WindowSystem {
public:
    Win32WindowSystem();
    ~Win32WindowSystem() override;
    Win32WindowSystem(const Win32WindowSystem&) = delete;
    Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

    NativeWindow createChildWindow(NativeWindow parent, int width, int height, WindowListener* listener) override;
    void destroyChildWindow(NativeWindow window) override;
    bool resizeWindow(NativeWindow window, int width, int height) override;
    bool resizeWindowChain(NativeWindow window, int width, int height) override;
    bool windowPlacement(NativeWindow window, WindowRect& placement) override;
    bool windowScreenOrigin(NativeWindow window, int& h, int& v) override;
    void pumpEvents(PumpMode mode) override;
    bool pointerOnScreen(int& h, int& v) override;
    bool pointerInWindow(NativeWindow window, int& h, int& v) override;
    int mouseButtons() override;
    bool buttonsSwapped() override;
    void setCursor(NativeWindow window, int cursorType) override;
    bool setDropTarget(NativeWindow window, bool active) override;
    bool initComponentLibrary() override;
    void exitComponentLibrary() override;
    std::uint32_t ticks() override;
    void sleep(std::uint32_t milliseconds) override;

    // The class name frame windows are made of while any exists; empty
    // otherwise. Tests check that frames share it.
    static const char* windowClassName();
    static int windowClassUsers();

private:
    Win32ChildWindow* find(NativeWindow window) const;

    std::unordered_map<NativeWindow, std::unique_ptr<Win32ChildWindow>> children_;
};

}  // namespace platform
