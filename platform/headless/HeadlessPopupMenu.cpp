/*
 * Stands in for popup menus when there is no display. While an instance lives, its track function
 * is the installed tracker and answers each popup from a queue of scripted item paths, recording
 * what was shown. Each popup consumes one path, and an empty path, an exhausted queue or a path
 * that fails to resolve yields -1.
 */
#include "platform/headless/HeadlessPopupMenu.h"

namespace platform {

namespace {
HeadlessPopupMenu* installed = nullptr;
}

HeadlessPopupMenu::HeadlessPopupMenu() : previous(setPopupMenuTracker(&HeadlessPopupMenu::track)) {
    installed = this;
}

HeadlessPopupMenu::~HeadlessPopupMenu() {
    setPopupMenuTracker(previous);
    installed = nullptr;
}

void HeadlessPopupMenu::releaseOver(int position) {
    // A one-step path chooses a top-level item.
    answers.push_back({position});
}

void HeadlessPopupMenu::releaseOver(const std::vector<int>& path) {
    answers.push_back(path);
}

void HeadlessPopupMenu::dismiss() {
    // An empty path answers the popup as dismissed.
    answers.push_back({});
}

void HeadlessPopupMenu::setWhileOpen(std::function<void()> hook) {
    whileOpen = std::move(hook);
}

std::int32_t HeadlessPopupMenu::track(const PopupMenu& menu, const PopupRequest& request) {
    return installed != nullptr ? installed->answer(menu, request) : -1;
}

std::int32_t HeadlessPopupMenu::answer(const PopupMenu& menu, const PopupRequest& request) {
    popups++;
    last.request = request;
    last.items.clear();
    for (const PopupMenu::Item& item : menu.items()) {
        last.items.push_back({item.text, item.flags, item.id, item.subMenu != nullptr});
    }
    std::vector<int> path;
    if (!answers.empty()) {
        path = answers.front();
        answers.pop_front();
    }
    if (whileOpen) {
        whileOpen();
    }
    // The hook may end the menu's owner; then the popup counts as dismissed whatever path was
    // queued.
    if (request.ownerAlive != nullptr && !request.ownerAlive(request.ownerAliveContext)) {
        return -1;
    }
    const PopupMenu* level = &menu;
    for (std::size_t step = 0; step < path.size(); step++) {
        const int position = path[step];
        if (position < 0 || position >= static_cast<int>(level->items().size())) {
            return -1;
        }
        const PopupMenu::Item& item = level->items()[position];
        // Every position before the last must name an item with a submenu; e.g. {2, 0} opens item
        // 2's submenu and chooses its first item.
        if (step + 1 < path.size()) {
            if (!item.subMenu) {
                return -1;
            }
            level = item.subMenu.get();
            continue;
        }
        return item.choosable() ? item.id : -1;
    }
    return -1;
}

}  // namespace platform
