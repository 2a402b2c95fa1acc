/*
 * Runs child frame windows inside a host's parent window. One window class, counted per created
 * window, is registered under a name built from the module handle, and each window carries a
 * Win32ChildWindow record whose address sits in GWLP_USERDATA. The window procedure reads that
 * record to forward presses, wheel turns, paints and destruction to the window's listener.
 * children_ owns the records, keyed by native window, so later calls (resize, placement, cursor,
 * drop target) find them, and destroyChildWindow frees a record and gives back one class user.
 */
#include "platform/win32/Win32WindowSystem.h"

#include "platform/ModuleHandle.h"
#include "platform/win32/Win32DropTarget.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace platform {

// Owned by children_. Its address is stored in the window's GWLP_USERDATA so the window procedure
// can reach the listener.
struct Win32ChildWindow {
    HWND window = nullptr;
    WindowListener* listener = nullptr;
    bool destroyed = false;  // by the host, with its parent
    // Tells whether defaultCursor has been captured yet. setCursor takes the cursor showing at its
    // first call and falls back to it for unmapped types.
    bool cursorKept = false;
    HCURSOR defaultCursor = nullptr;
    // True while RegisterDragDrop is in force for the window. Both destruction paths revoke only
    // when it is set.
    bool dropTarget = false;
};

namespace {

// Shared by every frame window of this module, on the one user-interface thread.
struct WindowClass {
    // Empty while no class is registered. A failed registration and the last unregister both clear
    // it.
    char name[100] = "";
    // Number of live child windows using the class. The first registration registers it and the
    // last unregister removes it.
    int users = 0;
    HINSTANCE instance = nullptr;
    // Sampled once, when the class is registered. mouseButtons uses it to turn physical buttons
    // into logical ones.
    bool buttonsSwapped = false;
};

WindowClass& windowClass() {
    static WindowClass shared;
    return shared;
}

HINSTANCE moduleInstance() {
    HINSTANCE instance = static_cast<HINSTANCE>(quorlModuleHandle());
    // A program linking the toolkit directly has no DllMain call.
    return instance != nullptr ? instance : GetModuleHandleA(nullptr);
}

HWND toHwnd(NativeWindow window) {
    return static_cast<HWND>(window);
}

// The buttons and modifiers a mouse message carries, as MouseBits. The
// message's buttons are the logical ones (already exchanged when the system
// swaps them), as mouseButtons() answers; Alt is not in the message, and the
// key state that goes with the message tells it.
int pressButtons(WPARAM wParam) {
    int buttons = 0;
    if ((wParam & MK_LBUTTON) != 0)
        buttons |= kMouseLeft;
    if ((wParam & MK_MBUTTON) != 0)
        buttons |= kMouseMiddle;
    if ((wParam & MK_RBUTTON) != 0)
        buttons |= kMouseRight;
    if ((wParam & MK_SHIFT) != 0)
        buttons |= kModifierShift;
    if ((wParam & MK_CONTROL) != 0)
        buttons |= kModifierControl;
    // GetKeyState gives the key state as of the message being processed, not the live state. The
    // high bit means the key is down.
    if ((GetKeyState(VK_MENU) & 0x8000) != 0)
        buttons |= kModifierAlt;
    return buttons;
}

LRESULT CALLBACK frameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The slot is null until createChildWindow stores the record, so messages sent during
    // CreateWindowExA, and any after the slot is cleared, go straight to DefWindowProcA.
    auto* child = reinterpret_cast<Win32ChildWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    WindowListener* listener = child != nullptr ? child->listener : nullptr;
    if (listener == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // The message's own buttons: by the time the control reads the
            // live state, a quick click (a tap, a busy host) may be over.
            listener->windowPress(static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)),
                                  pressButtons(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            // The high word is the signed wheel delta, and one notch is 120 units. A delta of -240
            // gives -2.0, and a delta of 60 gives 0.5.
            const auto notches = static_cast<short>(HIWORD(wParam));
            const auto distance = static_cast<float>(notches / 120.0);
            // Where the pointer was when the wheel turned, on the screen.
            POINT where{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // The screen coordinates are read as signed shorts so positions left of or above the
            // primary monitor stay negative. They are then made client-relative.
            ScreenToClient(window, &where);
            listener->windowWheel(where.x, where.y, kWheelAxisY, distance);
            // The parent gets the wheel too.
            return DefWindowProcA(window, message, wParam, lParam);
        }
        case WM_PAINT: {
            // With no update region there is nothing to paint, so BeginPaint is skipped.
            if (GetUpdateRect(window, nullptr, FALSE) == 0)
                return DefWindowProcA(window, message, wParam, lParam);
            PAINTSTRUCT paint{};
            HDC context = BeginPaint(window, &paint);
            // Only the invalid part is passed on. EndPaint must follow the listener's drawing
            // before the procedure returns.
            const WindowRect area{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
            listener->windowPaint(area, context);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            // Our own destruction clears the slot first: this is the host's.
            child->destroyed = true;
            child->listener = nullptr;
            if (child->dropTarget)
                RevokeDragDrop(window);
            child->dropTarget = false;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            // The local listener is used because child->listener was just cleared.
            listener->windowDestroyed();
            return DefWindowProcA(window, message, wParam, lParam);
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool registerWindowClass() {
    WindowClass& shared = windowClass();
    // Post-increment, so only the call that finds zero users goes on to register.
    if (shared.users++ > 0)
        return true;
    shared.instance = moduleInstance();
    // "Plugin" and the module handle: one class per loaded module.
    std::snprintf(shared.name, sizeof shared.name, "Plugin%0*llX", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(shared.instance)));
    WNDCLASSA description{};
    description.style = CS_GLOBALCLASS;
    description.lpfnWndProc = frameWindowProcedure;
    description.hInstance = shared.instance;
    description.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Win32 convention: a system color index plus one is accepted in place of a brush handle.
    description.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    description.lpszClassName = shared.name;
    // A class already registered under this name is reused. Any other failure undoes the user
    // count so the next call tries again.
    if (RegisterClassA(&description) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        shared.users = 0;
        shared.name[0] = '\0';
        return false;
    }
    shared.buttonsSwapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    return true;
}

void unregisterWindowClass() {
    WindowClass& shared = windowClass();
    // Calls with no users do nothing, and only the last user's release unregisters.
    if (shared.users <= 0 || --shared.users > 0)
        return;
    UnregisterClassA(shared.name, shared.instance);
    shared.name[0] = '\0';
}

// Types without a mapping give null, which setCursor takes to mean the remembered default cursor.
LPCSTR cursorResource(int cursorType) {
    switch (cursorType) {
        case kCursorTypeWait:
            return IDC_WAIT;
        case kCursorTypeHSize:
            return IDC_SIZEWE;
        case kCursorTypeVSize:
            return IDC_SIZENS;
        case kCursorTypeSizeAll:
            return IDC_SIZEALL;
        case kCursorTypeNESWSize:
            return IDC_SIZENESW;
        case kCursorTypeNWSESize:
            return IDC_SIZENWSE;
        case kCursorTypeNotAllowed:
            return IDC_NO;
        case kCursorTypeHand:
            return IDC_HAND;
        default:
            return nullptr;
    }
}

bool pressed(int virtualKey) {
    // GetAsyncKeyState reads the key at the moment of the call. The high bit means it is down.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

void resizeKeepingPlace(HWND window, int width, int height) {
    // SWP_NOMOVE makes the zero x and y ignored, so only the size changes.
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Win32WindowSystem::Win32WindowSystem() = default;
Win32WindowSystem::~Win32WindowSystem() = default;

const char* Win32WindowSystem::windowClassName() {
    return windowClass().name;
}

int Win32WindowSystem::windowClassUsers() {
    return windowClass().users;
}

Win32ChildWindow* Win32WindowSystem::find(NativeWindow window) const {
    const auto found = children_.find(window);
    return found != children_.end() ? found->second.get() : nullptr;
}

NativeWindow Win32WindowSystem::createChildWindow(NativeWindow parent, int width, int height,
                                                  WindowListener* listener) {
    if (parent == nullptr || listener == nullptr || IsWindow(toHwnd(parent)) == 0)
        return nullptr;
    if (!registerWindowClass())
        return nullptr;
    // The class was counted before creation, so a failed creation gives that count back.
    HWND window =
        CreateWindowExA(0, windowClass().name, "Window", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                        0, width, height, toHwnd(parent), nullptr, windowClass().instance, nullptr);
    if (window == nullptr) {
        unregisterWindowClass();
        return nullptr;
    }
    auto child = std::make_unique<Win32ChildWindow>();
    child->window = window;
    child->listener = listener;
    // The record's address is stored before the map takes ownership. Moving a unique_ptr keeps the
    // heap address, so the stored pointer stays valid.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(child.get()));
    children_[window] = std::move(child);
    return window;
}

void Win32WindowSystem::destroyChildWindow(NativeWindow window) {
    const auto found = children_.find(window);
    if (found == children_.end())
        return;
    Win32ChildWindow& child = *found->second;
    // A window the host already destroyed has a dead handle, so only the record and the class
    // count remain to clean up.
    if (!child.destroyed) {
        if (child.dropTarget)
            RevokeDragDrop(child.window);
        // No message reaches the frame from here on.
        SetWindowLongPtrA(child.window, GWLP_USERDATA, 0);
        DestroyWindow(child.window);
    }
    children_.erase(found);
    unregisterWindowClass();
}

bool Win32WindowSystem::resizeWindow(NativeWindow window, int width, int height) {
    const Win32ChildWindow* child = find(window);
    if (child == nullptr || child->destroyed)
        return false;
    resizeKeepingPlace(child->window, width, height);
    return true;
}

bool Win32WindowSystem::resizeWindowChain(NativeWindow window, int width, int height) {
    const Win32ChildWindow* child = find(window);
    if (child == nullptr || child->destroyed)
        return false;
    // Each window around the frame keeps the margin it had around its child;
    // a margin above 80 pixels means the window is the host's own layout.
    const int limit = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    int extraWidth = 0;
    int extraHeight = 0;
    HWND current = child->window;
    while (extraWidth != limit && current != nullptr) {
        HWND parent = GetParent(current);
        if (parent == nullptr)
            break;
        char className[32] = "";
        GetClassNameA(parent, className, sizeof className);
        // The MDI client itself is never resized. Its child, now current, is sized after the loop.
        if (std::strcmp(className, "MDIClient") == 0)
            break;
        RECT currentRect{};
        RECT parentRect{};
        GetWindowRect(current, &currentRect);
        GetWindowRect(parent, &parentRect);
        resizeKeepingPlace(current, width + extraWidth, height + extraHeight);
        extraWidth += (parentRect.right - parentRect.left) - (currentRect.right - currentRect.left);
        extraHeight += (parentRect.bottom - parentRect.top) - (currentRect.bottom - currentRect.top);
        // Returns without resizing the parent, so that window keeps its size.
        if (extraWidth > 80 || extraHeight > 80)
            return true;
        // A child wider or taller than its parent gives a negative margin. Clamping keeps the next
        // window from being sized below the request.
        if (extraWidth < 0)
            extraWidth = 0;
        if (extraHeight < 0)
            extraHeight = 0;
        current = parent;
    }
    // This covers the exits by limit, by missing parent and by MDI client. The last window reached
    // is sized with the margins gathered so far.
    if (current != nullptr)
        resizeKeepingPlace(current, width + extraWidth, height + extraHeight);
    return true;
}

bool Win32WindowSystem::windowPlacement(NativeWindow window, WindowRect& placement) {
    const Win32ChildWindow* child = find(window);
    if (child == nullptr || child->destroyed)
        return false;
    RECT rect{};
    GetWindowRect(child->window, &rect);
    // GetWindowRect is in screen coordinates. Mapping both corners gives the placement in the
    // parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(child->window), reinterpret_cast<POINT*>(&rect), 2);
    placement = {rect.left, rect.top, rect.right, rect.bottom};
    return true;
}

bool Win32WindowSystem::windowScreenOrigin(NativeWindow window, int& h, int& v) {
    // Works for any live window, not only one with a record.
    if (window == nullptr || IsWindow(toHwnd(window)) == 0)
        return false;
    POINT origin{0, 0};
    // The client origin (0,0), converted, is the client area's top-left corner on the screen.
    ClientToScreen(toHwnd(window), &origin);
    h = origin.x;
    v = origin.y;
    return true;
}

void Win32WindowSystem::pumpEvents(PumpMode mode) {
    MSG message;
    // Dispatches at most one pending WM_PAINT, from any window of the thread.
    if (mode == PumpMode::kPaintOnly) {
        if (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessageA(&message);
        return;
    }
    // The host's loop delivers everything in the end; what matters here is
    // that mouse input already queued for our windows reaches them before
    // the idle pass polls the buttons. A dispatch may run a mouse loop that
    // closes a window, so the search starts over after each message.
    for (bool delivered = true; delivered;) {
        delivered = false;
        for (const auto& entry : children_) {
            const Win32ChildWindow& child = *entry.second;
            if (child.destroyed || child.window == nullptr)
                continue;
            // Only this frame's mouse messages are taken. Everything else stays queued for the
            // host's loop.
            if (PeekMessageA(&message, child.window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
                DispatchMessageA(&message);
                delivered = true;
                break;
            }
        }
    }
}

bool Win32WindowSystem::pointerOnScreen(int& h, int& v) {
    POINT where{};
    if (GetCursorPos(&where) == 0)
        return false;
    h = where.x;
    v = where.y;
    return true;
}

bool Win32WindowSystem::pointerInWindow(NativeWindow window, int& h, int& v) {
    POINT where{};
    // The result is client-relative and may be negative or beyond the client size when the pointer
    // is outside.
    if (window == nullptr || GetCursorPos(&where) == 0 || ScreenToClient(toHwnd(window), &where) == 0)
        return false;
    h = where.x;
    v = where.y;
    return true;
}

int Win32WindowSystem::mouseButtons() {
    // GetAsyncKeyState reads the physical buttons.
    const bool swapped = windowClass().buttonsSwapped;
    int buttons = 0;
    if (pressed(VK_LBUTTON))
        buttons |= swapped ? kMouseRight : kMouseLeft;
    if (pressed(VK_MBUTTON))
        buttons |= kMouseMiddle;
    if (pressed(VK_RBUTTON))
        buttons |= swapped ? kMouseLeft : kMouseRight;
    if (pressed(VK_SHIFT))
        buttons |= kModifierShift;
    if (pressed(VK_CONTROL))
        buttons |= kModifierControl;
    if (pressed(VK_MENU))
        buttons |= kModifierAlt;
    return buttons;
}

bool Win32WindowSystem::buttonsSwapped() {
    return windowClass().buttonsSwapped;
}

void Win32WindowSystem::setCursor(NativeWindow window, int cursorType) {
    Win32ChildWindow* child = find(window);
    if (child == nullptr)
        return;
    // The cursor showing at the first call is remembered, so unmapped types restore it.
    if (!child->cursorKept) {
        child->defaultCursor = GetCursor();
        child->cursorKept = true;
    }
    const LPCSTR resource = cursorResource(cursorType);
    SetCursor(resource != nullptr ? LoadCursor(nullptr, resource) : child->defaultCursor);
}

bool Win32WindowSystem::setDropTarget(NativeWindow window, bool active) {
    Win32ChildWindow* child = find(window);
    if (child == nullptr || child->destroyed)
        return false;
    // Asking for the current state succeeds without any Win32 call.
    if (active == child->dropTarget)
        return true;
    if (active) {
        auto* target = new Win32DropTarget;
        // The registration holds its own reference.
        const HRESULT result = RegisterDragDrop(child->window, target);
        // The object was created with one reference. If registration failed, nothing else holds it
        // and this Release frees it.
        target->Release();
        if (FAILED(result))
            return false;
    } else {
        RevokeDragDrop(child->window);
    }
    // Set only after success, so a failed registration leaves the flag false.
    child->dropTarget = active;
    return true;
}

bool Win32WindowSystem::initComponentLibrary() {
    // RegisterDragDrop needs OLE initialized on the calling thread. Each successful call needs a
    // matching exitComponentLibrary.
    return SUCCEEDED(OleInitialize(nullptr));
}

void Win32WindowSystem::exitComponentLibrary() {
    OleUninitialize();
}

std::uint32_t Win32WindowSystem::ticks() {
    // The count wraps after about 49.7 days. Differences taken with unsigned subtraction stay
    // correct across the wrap.
    return static_cast<std::uint32_t>(GetTickCount());
}

void Win32WindowSystem::sleep(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

WindowSystem& nativeWindowSystem() {
    // One system per process, built on first use.
    static Win32WindowSystem system;
    return system;
}

}  // namespace platform
