// The popup menu on Windows: TrackPopupMenu, which runs its own modal message
// loop. The chosen item posts WM_COMMAND to the owner window; it is taken off
// the queue here, so the identifier 0 of the first item is a choice too.
#include <windows.h>

#include "platform/PopupMenu.h"

namespace platform {

namespace {

UINT itemFlags(std::uint32_t flags) {
    UINT native = 0;
    if (flags & PopupMenu::kColumnBreak) {
        native |= MF_MENUBARBREAK;
    }
    if (flags & PopupMenu::kGrayed) {
        native |= MF_GRAYED;
    }
    if (flags & PopupMenu::kDisabled) {
        native |= MF_DISABLED;
    }
    if (flags & PopupMenu::kChecked) {
        native |= MF_CHECKED;
    }
    return native;
}

HMENU build(const PopupMenu& menu) {
    HMENU handle = CreatePopupMenu();
    if (handle == nullptr) {
        return nullptr;
    }
    for (const PopupMenu::Item& item : menu.items()) {
        if (item.flags & PopupMenu::kSeparator) {
            AppendMenuA(handle, MF_SEPARATOR, 0, nullptr);
        } else if (item.subMenu) {
            if (HMENU sub = build(*item.subMenu)) {
                // The parent menu destroys its submenus with it.
                AppendMenuA(handle, MF_POPUP | itemFlags(item.flags), reinterpret_cast<UINT_PTR>(sub),
                            item.text.c_str());
            }
        } else {
            AppendMenuA(handle, MF_STRING | itemFlags(item.flags), item.id, item.text.c_str());
        }
    }
    return handle;
}

}  // namespace

std::int32_t trackNativePopupMenu(const PopupMenu& menu, const PopupRequest& request) {
    auto* owner = static_cast<HWND>(request.ownerWindow);
    if (owner == nullptr || menu.items().empty()) {
        return -1;
    }
    HMENU handle = build(menu);
    if (handle == nullptr) {
        return -1;
    }
    const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | (request.rightButton ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON);
    std::int32_t result = -1;
    if (TrackPopupMenu(handle, flags, request.x, request.y, 0, owner, nullptr)) {
        MSG message;
        if (PeekMessageA(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE) && HIWORD(message.wParam) == 0) {
            result = LOWORD(message.wParam);
        }
    }
    DestroyMenu(handle);
    return result;
}

}  // namespace platform
