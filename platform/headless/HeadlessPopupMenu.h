#pragma once
// The popup menu for tests: while an object of this class lives, every
// popup records what it would have shown and answers from a script instead
// of opening a window.
//
//     platform::HeadlessPopupMenu popup;
//     popup.releaseOver(3);          // the next popup: released over item 3
//     ... a right press opens the menu ...
//     popup.shown().items[1].text   // what the menu offered
//
// An answer names the position of an item in the top menu (separators count),
// or a path of positions into submenus. Releasing over an item that cannot be
// chosen (separator, greyed, title, submenu), or outside the menu, dismisses
// the popup: the answer is -1. With no answer queued the popup is dismissed.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/PopupMenu.h"

namespace platform {

class HeadlessPopupMenu {
public:
    // One item as the menu showed it.
    struct ShownItem {
        std::string text;
        std::uint32_t flags = 0;
        std::uint16_t id = 0;
        bool hasSubMenu = false;
    };
    struct Shown {
        PopupRequest request;
        std::vector<ShownItem> items;  // the top menu
    };

    HeadlessPopupMenu();
    ~HeadlessPopupMenu();
    HeadlessPopupMenu(const HeadlessPopupMenu&) = delete;
    HeadlessPopupMenu& operator=(const HeadlessPopupMenu&) = delete;

    // The next popup ends with the button released over this item.
    void releaseOver(int position);
    void releaseOver(const std::vector<int>& path);
    // The next popup is dismissed (released outside, or Escape).
    void dismiss();
    // Runs while the next popups are open, before the answer (the frame
    // closing under the menu, say).
    void setWhileOpen(std::function<void()> hook);

    int popupCount() const { return popups; }
    const Shown& shown() const { return last; }

private:
    static std::int32_t track(const PopupMenu& menu, const PopupRequest& request);
    std::int32_t answer(const PopupMenu& menu, const PopupRequest& request);

    std::deque<std::vector<int>> answers;
    std::function<void()> whileOpen;
    PopupMenuTracker previous = nullptr;
    int popups = 0;
    Shown last;
};

}  // namespace platform
