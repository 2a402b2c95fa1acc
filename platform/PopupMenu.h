#pragma once
// A popup menu as the platform shows it: items with 16-bit identifiers,
// separators, greyed and disabled items, check marks, column breaks and
// submenus. The toolkit fills one and asks the platform to track it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PopupMenu {
public:
    enum ItemFlags : std::uint32_t {
        kSeparator = 1u << 0,
        kGrayed = 1u << 1,    // shown dimmed, cannot be chosen
        kDisabled = 1u << 2,  // shown normally, cannot be chosen (a title)
        kChecked = 1u << 3,
        kColumnBreak = 1u << 4,  // starts a new column
    };
    struct Item {
        std::string text;
        std::uint32_t flags = 0;
        std::uint16_t id = 0;
        std::unique_ptr<PopupMenu> subMenu;

        // Releasing the button over this item chooses it.
        bool choosable() const { return (flags & (kSeparator | kGrayed | kDisabled)) == 0 && !subMenu; }
    };

    void appendItem(const char* text, std::uint32_t flags, std::uint16_t id);
    void appendSeparator();
    void appendSubMenu(std::unique_ptr<PopupMenu> subMenu, const char* text, std::uint32_t flags);
    const std::vector<Item>& items() const { return entries; }

private:
    std::vector<Item> entries;
};

// Where and how a popup opens.
struct PopupRequest {
    void* ownerWindow = nullptr;  // the native window the popup belongs to
    std::int32_t x = 0;           // top-left corner in screen coordinates
    std::int32_t y = 0;
    bool rightButton = false;  // track the right button as well as the left
    // Asked on every turn of the popup's own loop; false closes the popup
    // without a choice (the owner window was destroyed).
    bool (*ownerAlive)(void* context) = nullptr;
    void* ownerAliveContext = nullptr;
};

using PopupMenuTracker = std::int32_t (*)(const PopupMenu& menu, const PopupRequest& request);

// Shows the menu and waits until it closes. Answers the chosen item's
// identifier, or -1 when nothing was chosen or the popup failed. Under a
// window system other than the native one (a test's), only a replacement
// tracker shows popups; without one every popup is dismissed.
std::int32_t trackPopupMenu(const PopupMenu& menu, const PopupRequest& request);
// Replaces the platform's popup, for tests and windowless frames; null puts
// the platform's back. Answers the previous replacement.
PopupMenuTracker setPopupMenuTracker(PopupMenuTracker tracker);
// The platform's own popup (win32: TrackPopupMenu; X11: a window drawn here).
std::int32_t trackNativePopupMenu(const PopupMenu& menu, const PopupRequest& request);

}  // namespace platform
