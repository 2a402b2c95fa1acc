/*
 * Builds popup menus item by item and chooses who shows them. An empty menu is dismissed at once.
 * Otherwise a replacement tracker, if one is set, shows it; failing that, the native popup shows
 * it, but only while the native window system is in use.
 */
#include "platform/PopupMenu.h"

#include "platform/WindowSystem.h"

namespace platform {

namespace {
PopupMenuTracker replacementTracker = nullptr;
}

void PopupMenu::appendItem(const char* text, std::uint32_t flags, std::uint16_t id) {
    Item item;
    // A null text is stored as an empty string, so every item's text is valid.
    item.text = text != nullptr ? text : "";
    item.flags = flags;
    item.id = id;
    entries.push_back(std::move(item));
}

void PopupMenu::appendSeparator() {
    Item item;
    // A separator keeps empty text and id 0; choosable() is false for it.
    item.flags = kSeparator;
    entries.push_back(std::move(item));
}

void PopupMenu::appendSubMenu(std::unique_ptr<PopupMenu> subMenu, const char* text, std::uint32_t flags) {
    Item item;
    item.text = text != nullptr ? text : "";
    item.flags = flags;
    item.subMenu = std::move(subMenu);
    entries.push_back(std::move(item));
}

std::int32_t trackPopupMenu(const PopupMenu& menu, const PopupRequest& request) {
    // An empty menu answers -1 before any tracker sees it.
    if (menu.items().empty()) {
        return -1;
    }
    // The replacement is checked before the window-system test, so a tracker installed by a test
    // still runs under a test's window system.
    if (replacementTracker != nullptr) {
        return replacementTracker(menu, request);
    }
    if (&windowSystem() != &nativeWindowSystem()) {
        // The owner is no native window (a test's window system): a native
        // popup could neither place itself nor end with its owner.
        return -1;
    }
    return trackNativePopupMenu(menu, request);
}

PopupMenuTracker setPopupMenuTracker(PopupMenuTracker tracker) {
    // Storing null here makes trackPopupMenu fall through to the native path again.
    PopupMenuTracker previous = replacementTracker;
    replacementTracker = tracker;
    return previous;
}

}  // namespace platform
