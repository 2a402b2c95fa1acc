/*
 * Keeps a growable list of fixed-size text buffers, a parallel array of check flags and a list of
 * submenus, and turns them into a platform popup menu when the control is clicked. A click in
 * mouse calls beginEdit and then takeFocus. takeFocus builds the popup through appendItems, which
 * recurses into submenus and gives each menu a contiguous block of item identifiers recorded in a
 * BuiltMenu. After the popup closes, the identifier is mapped back to the menu that owns it, that
 * menu's setValue selects the entry, and the listener is notified before endEdit. Prefixes of two
 * characters in the entry text ("-G", "-T", "-M") decide how each item appears.
 */
#include "gui/COptionMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/CBitmap.h"
#include "gui/CControlListener.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "platform/PopupMenu.h"
#include "platform/WindowSystem.h"

namespace {
// The entries and checkFlags arrays grow together by this many slots each time they are full.
constexpr std::int32_t kEntryGrowth = 32;
// The submenu pointer array grows by this many slots at a time, separately from the entries.
constexpr std::int32_t kSubMenuGrowth = 10;
// Column breaks only for menus short enough to fit a screen in columns.
constexpr std::int32_t kColumnBreakEntryLimit = 160;
// Popup item identifiers are passed as 16-bit values, so no item may get an identifier above this.
constexpr std::int32_t kLastItemId = 0xFFFF;

bool isSeparator(const char* text) {
    // Only the exact text "-" is a separator; texts such as "-G..." or "-x" are not.
    return std::strcmp(text, "-") == 0;
}

bool hasPrefix(const char* text, const char* prefix) {
    // Always compares the first two characters, so callers pass two-character prefixes only.
    return std::strncmp(text, prefix, 2) == 0;
}

// Neither a separator nor a title: what indices count when separators do not.
bool isCountedEntry(const char* text) {
    // Titles ("-T") and separators are skipped, but greyed and submenu entries are counted.
    return !isSeparator(text) && !hasPrefix(text, "-T");
}

// Stores at most kEntryLength - 1 characters, always terminated.
void storeText(char* buffer, const char* text) {
    std::snprintf(buffer, COptionMenu::kEntryLength, "%s", text);
}

// Writes marker, then an optional number whose width depends on prefixNumbers, then the text, all
// truncated to kEntryLength. With prefixNumbers 3, marker "-M", number 5 and "Bass" the result is
// "-M05 Bass". Values other than 2, 3 or 4 give no number at all.
void storeNumbered(char* buffer, const char* marker, std::int32_t prefixNumbers, std::int32_t number,
                   const char* text) {
    switch (prefixNumbers) {
        case 2:
            std::snprintf(buffer, COptionMenu::kEntryLength, "%s%1d %s", marker, number, text);
            break;
        case 3:
            std::snprintf(buffer, COptionMenu::kEntryLength, "%s%02d %s", marker, number, text);
            break;
        case 4:
            std::snprintf(buffer, COptionMenu::kEntryLength, "%s%03d %s", marker, number, text);
            break;
        default:
            std::snprintf(buffer, COptionMenu::kEntryLength, "%s%s", marker, text);
            break;
    }
}

// Handed to the popup tracker together with the frame as its context, so the tracker can ask
// whether the owning window is still open.
bool ownerWindowAlive(void* context) {
    const auto* frame = static_cast<const CFrame*>(context);
    return frame->isOpen();
}
}  // namespace

// Which identifiers each menu of one popup received.
struct COptionMenu::BuiltMenu {
    // One menu's identifier block: identifiers start at firstId and run for that menu's entry
    // count.
    struct Range {
        std::int32_t firstId;
        COptionMenu* menu;
    };
    // Filled in build order, so the top menu comes first and each submenu follows its parent.
    std::vector<Range> ranges;
};

COptionMenu::COptionMenu(const CRect& size_, CControlListener* listener_, std::int32_t tag_, CBitmap* background,
                         CBitmap* bgWhenClick_, std::int32_t style_)
    : CParamDisplay(size_, background, style_),
      lastResult(-1),
      nativeMenu(nullptr),
      entries(nullptr),
      subMenus(nullptr),
      checkFlags(nullptr),
      nbEntries(0),
      nbSubMenus(0),
      currentIndex(-1),
      bgWhenClick(bgWhenClick_),
      lastButton(kRButton),
      nbItemsPerColumn(-1),
      nbAllocated(0),
      nbSubMenuAllocated(0),
      prefixNumbers(0),
      lastMenu(nullptr),
      scheme(nullptr) {
    // The listener and tag are set here because the base display is built without them.
    setListener(listener_);
    setTag(tag_);
    if (bgWhenClick != nullptr) {
        // The pressed-state bitmap is shared; this reference is dropped in the destructor.
        bgWhenClick->remember();
    }
}

COptionMenu::~COptionMenu() {
    // Frees every entry buffer and releases the references this menu holds on its submenus.
    removeAllEntry();
    if (bgWhenClick != nullptr) {
        bgWhenClick->forget();
    }
}

bool COptionMenu::isTypeOf(const char* name) const {
    return std::strcmp(name, "COptionMenu") == 0 || CParamDisplay::isTypeOf(name);
}

// Grows both arrays to the same capacity and zeroes the new slots, so unused entries are null and
// unchecked.
bool COptionMenu::growEntries() {
    const std::int32_t capacity = nbAllocated + kEntryGrowth;
    auto* newEntries = static_cast<char**>(std::realloc(entries, sizeof(char*) * capacity));
    if (newEntries == nullptr) {
        return false;
    }
    entries = newEntries;
    auto* newFlags = static_cast<std::uint8_t*>(std::realloc(checkFlags, capacity));
    if (newFlags == nullptr) {
        return false;
    }
    checkFlags = newFlags;
    for (std::int32_t i = nbAllocated; i < capacity; i++) {
        entries[i] = nullptr;
        checkFlags[i] = 0;
    }
    nbAllocated = capacity;
    return true;
}

// Allocates a fresh kEntryLength buffer for each entry. An index of -1 or beyond the end appends;
// a valid index inserts before the entry there.
bool COptionMenu::addEntry(const char* txt, std::int32_t index) {
    if (nbEntries >= kMaxEntries) {
        return false;
    }
    if (nbEntries >= nbAllocated && !growEntries()) {
        return false;
    }
    char* buffer = static_cast<char*>(std::malloc(kEntryLength));
    if (buffer == nullptr) {
        return false;
    }
    std::int32_t position = nbEntries;
    if (index >= 0) {
        // Texts move up one slot; the check flags stay where they are.
        position = index < nbEntries ? index : nbEntries;
        for (std::int32_t i = nbEntries; i > position; i--) {
            entries[i] = entries[i - 1];
        }
        // Keeps the current selection on the same entry when the insertion happens at or before
        // it.
        if (currentIndex >= index) {
            currentIndex++;
        }
    }
    entries[position] = buffer;
    buffer[0] = 0;
    if (txt != nullptr) {
        // Numbered entries show their position, counted from 1.
        storeNumbered(buffer, "", prefixNumbers, position + 1, txt);
    }
    nbEntries++;
    // The first entry added to an empty menu becomes the current one.
    if (currentIndex < 0) {
        currentIndex = 0;
    }
    return true;
}

// Stores the submenu entry as "-M" plus the optional number and the text. Submenus are matched to
// "-M" entries by order, so the n-th "-M" entry opens the n-th submenu.
bool COptionMenu::addEntry(COptionMenu* subMenu, const char* txt) {
    if (nbEntries >= kMaxEntries || subMenu == nullptr || txt == nullptr) {
        return false;
    }
    if (nbSubMenus >= nbSubMenuAllocated) {
        const std::int32_t capacity = nbSubMenuAllocated + kSubMenuGrowth;
        auto* grown = static_cast<COptionMenu**>(std::realloc(subMenus, sizeof(COptionMenu*) * capacity));
        if (grown == nullptr) {
            return false;
        }
        subMenus = grown;
        nbSubMenuAllocated = capacity;
    }
    char text[kEntryLength];
    storeNumbered(text, "-M", prefixNumbers, nbEntries + 1, txt);
    // The number is already in the text: append it without a second one.
    const std::int32_t savedPrefix = prefixNumbers;
    // Set to zero so the inner addEntry copies the text unchanged instead of adding a second
    // number.
    prefixNumbers = 0;
    const bool added = addEntry(text);
    prefixNumbers = savedPrefix;
    if (!added) {
        return false;
    }
    subMenus[nbSubMenus++] = subMenu;
    // Takes a reference on the submenu; removeAllEntry releases it.
    subMenu->remember();
    return true;
}

// Returns the current index, or -1 when nothing is selected, optionally copying its text into txt.
std::int32_t COptionMenu::getCurrent(char* txt, bool countSeparator) const {
    if (currentIndex < 0 || currentIndex >= nbEntries) {
        return -1;
    }
    if (txt != nullptr) {
        storeText(txt, entries[currentIndex]);
    }
    if (countSeparator) {
        return currentIndex;
    }
    // Counts the separators and titles before the current entry. For "-THead", "A", "-", "B" with
    // current 3, only "A" counts, so the result is 1.
    std::int32_t counted = 0;
    for (std::int32_t i = 0; i < currentIndex; i++) {
        if (isCountedEntry(entries[i])) {
            counted++;
        }
    }
    return counted;
}

// With countSeparator the index is a raw slot and separators are refused; otherwise index counts
// only entries that are neither separators nor titles.
bool COptionMenu::setCurrent(std::int32_t index, bool countSeparator) {
    if (index < 0 || index >= nbEntries) {
        return false;
    }
    if (countSeparator) {
        if (isSeparator(entries[index])) {
            return false;
        }
        currentIndex = index;
    } else {
        std::int32_t position = -1;
        for (std::int32_t i = 0, counted = 0; i < nbEntries; i++) {
            // counted++ runs only for counted entries because of the short-circuit, so index 1 in
            // "-THead", "A", "-", "B" selects slot 3.
            if (isCountedEntry(entries[i]) && counted++ == index) {
                position = i;
                break;
            }
        }
        if (position < 0) {
            return false;
        }
        currentIndex = position;
    }
    // In multiple-check style, every selection toggles the check on that entry instead of setting
    // it.
    if (style & kMultipleCheckStyle) {
        checkFlags[currentIndex] = !checkFlags[currentIndex];
    }
    setDirty(true);
    return true;
}

bool COptionMenu::getEntry(std::int32_t index, char* txt) const {
    if (index < 0 || index >= nbEntries || txt == nullptr) {
        return false;
    }
    storeText(txt, entries[index]);
    return true;
}

bool COptionMenu::setEntry(std::int32_t index, const char* txt) {
    if (index < 0 || index >= nbEntries || txt == nullptr) {
        return false;
    }
    // Overwrites the existing buffer, truncating to kEntryLength - 1 characters; the check flag
    // and submenus are untouched.
    storeText(entries[index], txt);
    return true;
}

bool COptionMenu::removeEntry(std::int32_t index) {
    if (index < 0 || index >= nbEntries) {
        return false;
    }
    char* removedBuffer = entries[index];
    // Both texts and check flags shift down one slot, so each entry keeps its own flag.
    for (std::int32_t i = index; i < nbEntries - 1; i++) {
        entries[i] = entries[i + 1];
        checkFlags[i] = checkFlags[i + 1];
    }
    nbEntries--;
    entries[nbEntries] = nullptr;
    checkFlags[nbEntries] = 0;
    std::free(removedBuffer);
    // When the current entry sat at or after the removed slot, its index goes down by one.
    if (currentIndex >= index) {
        currentIndex--;
    }
    if (nbEntries == 0) {
        currentIndex = -1;
    }
    return true;
}

bool COptionMenu::removeAllEntry() {
    for (std::int32_t i = 0; i < nbEntries; i++) {
        std::free(entries[i]);
    }
    // The arrays are released too, so the next addEntry allocates them again from zero capacity.
    std::free(entries);
    std::free(checkFlags);
    entries = nullptr;
    checkFlags = nullptr;
    for (std::int32_t i = 0; i < nbSubMenus; i++) {
        subMenus[i]->forget();
    }
    std::free(subMenus);
    subMenus = nullptr;
    nbEntries = 0;
    nbSubMenus = 0;
    nbAllocated = 0;
    nbSubMenuAllocated = 0;
    currentIndex = -1;
    return true;
}

// Compares the full stored text, including any number prefix or "-G"/"-T"/"-M" marker; the first
// match wins.
std::int32_t COptionMenu::getIndex(const char* txt) const {
    if (txt == nullptr) {
        return -1;
    }
    for (std::int32_t i = 0; i < nbEntries; i++) {
        if (std::strcmp(entries[i], txt) == 0) {
            return i;
        }
    }
    return -1;
}

bool COptionMenu::checkEntry(std::int32_t index, bool state) {
    if (index < 0 || index >= nbEntries) {
        return false;
    }
    checkFlags[index] = state ? 1 : 0;
    return true;
}

// Clears all other flags so that exactly one entry remains checked.
bool COptionMenu::checkEntryAlone(std::int32_t index) {
    if (index < 0 || index >= nbEntries) {
        return false;
    }
    for (std::int32_t i = 0; i < nbEntries; i++) {
        checkFlags[i] = 0;
    }
    checkFlags[index] = 1;
    return true;
}

bool COptionMenu::isCheckEntry(std::int32_t index) const {
    return index >= 0 && index < nbEntries && checkFlags[index] != 0;
}

COptionMenu* COptionMenu::getSubMenu(std::int32_t index) const {
    return index >= 0 && index < nbSubMenus ? subMenus[index] : nullptr;
}

COptionMenu* COptionMenu::getLastItemMenu(std::int32_t& idxInMenu) const {
    // The position inside the chosen menu comes from that menu's value, which setValue stored when
    // the popup closed.
    idxInMenu = lastMenu != nullptr ? static_cast<std::int32_t>(lastMenu->getValue()) : -1;
    return lastMenu;
}

void COptionMenu::setValue(float val) {
    // Only values whose integer part names an entry select it.
    if (!(val > -1.0f && val < static_cast<float>(nbEntries))) {
        return;
    }
    const auto index = static_cast<std::int32_t>(val);
    currentIndex = index;
    if (style & kMultipleCheckStyle) {
        checkFlags[index] = !checkFlags[index];
    }
    CParamDisplay::setValue(val);
    setDirty(true);
}

// Skips prefixNumbers characters, the width of the number written by storeNumbered: with
// prefixNumbers 3, "05 Saw" shows as "Saw". The skip never passes the end of the text.
const char* COptionMenu::displayedText() const {
    if (currentIndex < 0 || currentIndex >= nbEntries) {
        return nullptr;
    }
    const char* text = entries[currentIndex];
    const std::size_t skip = prefixNumbers > 0 ? static_cast<std::size_t>(prefixNumbers) : 0;
    const std::size_t length = std::strlen(text);
    return text + (skip < length ? skip : length);
}

void COptionMenu::draw(CDrawContext* context) {
    drawText(context, displayedText());
}

void COptionMenu::mouse(CDrawContext* context, CPoint&, std::int32_t buttons) {
    if (!bMouseEnabled || getFrame() == nullptr || context == nullptr) {
        return;
    }
    // A button value of -1 means the caller gave none, so the current buttons are read from the
    // context.
    lastButton = buttons == -1 ? context->getMouseButtons() : buttons;
    if (buttons != -1 && modifierClickConsumed(context, buttons)) {
        return;
    }
    // Only left, right or kApple clicks open the popup.
    if ((lastButton & (kLButton | kRButton | kApple)) == 0) {
        return;
    }
    // Paints the control once with the pressed-state bitmap before the popup takes over.
    if (bgWhenClick != nullptr) {
        const char* text = displayedText();
        drawText(context, text != nullptr ? text : "", bgWhenClick);
    }
    beginEdit();
    takeFocus(context);
}

void COptionMenu::looseFocus(CDrawContext*) {
    // The popup that takeFocus made still belongs to it.
    nativeMenu = nullptr;
}

// Identifiers firstId to firstId + nbEntries - 1 belong to this menu, one per entry and separators
// included. idOffset moves past this block before recursing, so each submenu's block follows its
// parent's. For example, a three-entry menu uses 0 to 2, and a two-entry submenu at its second
// entry uses 3 and 4.
std::unique_ptr<platform::PopupMenu> COptionMenu::appendItems(std::int32_t& idOffset, BuiltMenu* built) {
    auto menu = std::make_unique<platform::PopupMenu>();
    const std::int32_t firstId = idOffset;
    built->ranges.push_back({firstId, this});
    idOffset += nbEntries;
    std::int32_t nextSubMenu = 0;
    for (std::int32_t position = 0; position < nbEntries; position++) {
        const char* text = entries[position];
        const std::int32_t id = firstId + position;
        if (isSeparator(text)) {
            menu->appendSeparator();
            continue;
        }
        std::uint32_t flags = 0;
        // A column break starts every nbItemsPerColumn items after the first, and only in menus
        // with fewer than kColumnBreakEntryLimit entries.
        if (nbItemsPerColumn > 0 && nbEntries < kColumnBreakEntryLimit && position != 0 &&
            position % nbItemsPerColumn == 0) {
            flags |= platform::PopupMenu::kColumnBreak;
        }
        if (hasPrefix(text, "-M")) {
            // Submenu entries are handled before the identifier limit check, so a submenu is still
            // built even when its parent entry's identifier is too large.
            COptionMenu* subMenu = nextSubMenu < nbSubMenus ? subMenus[nextSubMenu++] : nullptr;
            if (subMenu != nullptr) {
                if (auto subPopup = subMenu->appendItems(idOffset, built)) {
                    // The item label drops the two-character "-M" marker.
                    menu->appendSubMenu(std::move(subPopup), text + 2, flags);
                }
            }
            continue;
        }
        if (id > kLastItemId) {
            // Identifiers are 16 bits wide; items beyond cannot be reported.
            continue;
        }
        if (hasPrefix(text, "-G")) {
            menu->appendItem(text + 2, flags | platform::PopupMenu::kGrayed, static_cast<std::uint16_t>(id));
            continue;
        }
        if (hasPrefix(text, "-T")) {
            menu->appendItem(text + 2, flags | platform::PopupMenu::kDisabled, static_cast<std::uint16_t>(id));
            continue;
        }
        // Multiple-check style marks every flagged entry; plain check style marks only the current
        // entry.
        if (style & kMultipleCheckStyle) {
            if (checkFlags[position] != 0) {
                flags |= platform::PopupMenu::kChecked;
            }
        } else if ((style & kCheckStyle) && position == currentIndex) {
            flags |= platform::PopupMenu::kChecked;
        }
        menu->appendItem(text, flags, static_cast<std::uint16_t>(id));
    }
    return menu;
}

void COptionMenu::removeItems() {
    nativeMenu = nullptr;
}

// Computes the control's position on screen, builds and tracks the popup, and then sends the
// chosen identifier back to its owning menu.
void COptionMenu::takeFocus(CDrawContext* context) {
    CFrame* frame = getFrame();
    if (frame == nullptr) {
        return;
    }
    TrackingScope scope(*this);
    if (!scope.entered()) {
        // This menu's popup is open already.
        return;
    }
    lastResult = -1;
    lastMenu = nullptr;

    // Screen origin of the frame, taken from the draw context or from the window system; the
    // offsets of the parent views are added below.
    CPoint origin;
    if (context != nullptr) {
        origin = context->offsetScreen;
    } else {
        int h = 0;
        int v = 0;
        if (platform::windowSystem().windowScreenOrigin(frame->getSystemWindow(), h, v)) {
            origin = CPoint(h, v);
        }
    }
    for (CView* parent = getParentView(); parent != nullptr && parent != frame; parent = parent->getParentView()) {
        CRect parentSize;
        parent->getViewSize(parentSize);
        origin.offset(parentSize.left, parentSize.top);
    }

    std::int32_t idOffset = 0;
    BuiltMenu built;
    std::unique_ptr<platform::PopupMenu> popup = appendItems(idOffset, &built);
    // Kept only while the popup is tracked; removeItems clears it before the popup is destroyed.
    nativeMenu = popup.get();

    platform::PopupRequest request;
    request.ownerWindow = frame->getSystemWindow();
    request.x = origin.h + size.left;
    // Popup style opens the menu at the control's top edge; otherwise it opens below the bottom
    // edge.
    request.y = origin.v + ((style & kPopupStyle) ? size.top : size.bottom);
    request.rightButton = (lastButton & kRButton) != 0;
    request.ownerAlive = ownerWindowAlive;
    request.ownerAliveContext = frame;
    const std::int32_t result = platform::trackPopupMenu(*popup, request);

    // Clears nativeMenu before the popup object is freed, so the pointer is never left pointing at
    // a destroyed popup.
    removeItems();
    popup.reset();
    if (isDetachedWhileTracking()) {
        // The frame let go of this menu while the popup was open: nobody
        // waits for its choice any more.
        endEdit();
        return;
    }

    if (result >= 0) {
        lastResult = result;
    }
    // Nothing is drawn or reported when the popup was dismissed and there is no pressed-state
    // bitmap to undo.
    if (result >= 0 || bgWhenClick != nullptr) {
        CDrawContext* drawContext = context;
        if (drawContext == nullptr && result >= 0) {
            // A draw context is created only when the caller passed none and a choice has to be
            // reported.
            drawContext = frame->createDrawContext();
        }
        if (bgWhenClick != nullptr) {
            // Marks the control for redraw so the normal background replaces the pressed-state
            // bitmap.
            setDirty(true);
        }
        if (result >= 0) {
            // The blocks do not overlap, so at most one range matches. For result 4 with ranges
            // {0, top, 3 entries} and {3, sub, 2 entries}, the submenu gets setValue(1).
            for (auto it = built.ranges.rbegin(); it != built.ranges.rend(); ++it) {
                if (result >= it->firstId && result < it->firstId + it->menu->nbEntries) {
                    lastMenu = it->menu;
                    lastMenu->setValue(static_cast<float>(result - it->firstId));
                    if (listener != nullptr) {
                        listener->valueChanged(drawContext, lastMenu);
                    }
                    break;
                }
            }
        }
        // Only a context created here is released; one passed by the caller stays with the caller.
        if (drawContext != nullptr && drawContext != context) {
            drawContext->forget();
        }
    }
    // Focus is cleared and the edit started in mouse is ended, whatever the popup returned.
    frame->setFocusView(nullptr);
    endEdit();
}
