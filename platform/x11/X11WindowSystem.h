#pragma once
// Frame windows on X11: each is a child of the Window id the host passes to
// the editor, made on the module's own connection (X11Connection). The host
// never reads that connection, so events are read by pumpEvents, which the
// frame runs in its idle pass and inside mouse loops: Expose becomes a paint,
// ButtonPress of buttons 1 to 3 a press, buttons 4 to 7 the wheel, and
// DestroyNotify (the host destroyed its window first) the end of the window.
#include "platform/WindowSystem.h"

#include <memory>
#include <unordered_map>

namespace platform {

class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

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
    bool initComponentLibrary() override { return true; }
    void exitComponentLibrary() override {}
    std::uint32_t ticks() override;
    void sleep(std::uint32_t milliseconds) override;

private:
    class ChildWindow;
    ChildWindow* find(NativeWindow window) const;

    std::unordered_map<NativeWindow, std::unique_ptr<ChildWindow>> children_;
};

}  // namespace platform
