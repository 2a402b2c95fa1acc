// The option menu: its entries and their limits, what the popup shows, the
// results it reports, and the edit bracket around it.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ControlFixture.h"
#include "gui/COptionMenu.h"
#include "platform/headless/HeadlessPopupMenu.h"

namespace controls_test {
namespace {

using platform::PopupMenu;

// Each test tells popup how its next showing ends, releaseOver an index or dismiss, before
// anything opens it, then reads shown() for the items and the request that popup got.
class OptionMenuTest : public ControlFixture {
protected:
    // The editor's MIDI menu: a zero-size rectangle at the pointer.
    COptionMenu* editorMenu(int h, int v) {
        // The empty rectangle puts the popup request at (h, v). kMultipleCheckStyle keeps a check
        // mark per entry, so no entry shows checked unless checkEntry sets it.
        auto* menu = add(new COptionMenu(CRect(h, v, h, v), &listener, 1005, nullptr, nullptr,
                                         k3DIn | kCheckStyle | kMultipleCheckStyle));
        menu->addEntry("Parameter: Decay");
        menu->addEntry("MIDI CC#: 21");
        // Index 2 becomes a separator, which cannot be chosen, so this menu answers only 0, 1 or
        // 3.
        menu->addEntry("-");
        menu->addEntry("MIDI Learn");
        return menu;
    }
    platform::HeadlessPopupMenu popup;
};

TEST_F(OptionMenuTest, EntriesKeepTheirLimits) {
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    // An empty menu has no current entry; the first add makes entry 0 current.
    EXPECT_EQ(menu.getCurrent(), -1);
    EXPECT_TRUE(menu.addEntry("first"));
    EXPECT_EQ(menu.getCurrent(), 0);
    for (int i = 1; i < COptionMenu::kMaxEntries; i++) {
        ASSERT_TRUE(menu.addEntry("entry"));
    }
    // The count check below shows kMaxEntries is 1024, and an add past it is refused.
    EXPECT_FALSE(menu.addEntry("one too many"));
    EXPECT_EQ(menu.getNbEntries(), 1024);

    const std::string longText(300, 'x');
    // 300 characters go in, but getEntry gives back only the first 255.
    EXPECT_TRUE(menu.setEntry(5, longText.c_str()));
    char text[COptionMenu::kEntryLength];
    ASSERT_TRUE(menu.getEntry(5, text));
    EXPECT_EQ(std::string(text), longText.substr(0, 255));
    // Index 1024 is one past the last entry and -1 is below the first; both are refused.
    EXPECT_FALSE(menu.getEntry(1024, text));
    EXPECT_FALSE(menu.setEntry(-1, "x"));
    EXPECT_FALSE(menu.removeEntry(1024));
    EXPECT_TRUE(menu.removeAllEntry());
    EXPECT_EQ(menu.getNbEntries(), 0);
    EXPECT_EQ(menu.getCurrent(), -1);

    EXPECT_TRUE(menu.addEntry(longText.c_str()));
    ASSERT_TRUE(menu.getEntry(0, text));
    EXPECT_EQ(std::strlen(text), 255u);
    // A null text still adds an entry, yet getIndex(nullptr) finds none.
    EXPECT_TRUE(menu.addEntry(nullptr));
    // Inserting at 0 shifts the rest up: the current entry, 0 before, becomes 1, and removing
    // entry 0 brings it back to 0.
    EXPECT_TRUE(menu.addEntry("front", 0));
    EXPECT_EQ(menu.getIndex("front"), 0);
    EXPECT_EQ(menu.getCurrent(), 1);  // the current entry moved up with its text
    EXPECT_EQ(menu.getIndex(nullptr), -1);
    EXPECT_TRUE(menu.removeEntry(0));
    EXPECT_EQ(menu.getCurrent(), 0);
}

TEST_F(OptionMenuTest, SeparatorsAndTitlesCountOnlyWhenAsked) {
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    for (const char* text : {"-TTitle", "a", "-", "b"}) {
        menu.addEntry(text);
    }
    // "-T" makes entry 0 a title and "-" makes entry 2 a separator; setCurrent refuses the
    // separator.
    EXPECT_FALSE(menu.setCurrent(2));  // the separator
    EXPECT_TRUE(menu.setCurrent(3));
    // With false only selectable entries count, so "b", entry 3, is 1, and index 2 does not exist
    // among the two.
    EXPECT_EQ(menu.getCurrent(nullptr, false), 1);
    EXPECT_TRUE(menu.setCurrent(1, false));
    EXPECT_EQ(menu.getCurrent(), 3);
    EXPECT_FALSE(menu.setCurrent(2, false));
    const float bad[] = {-1.0f, 4.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    for (float value : bad) {
        // Negative, past the end, NaN and huge values all leave entry 3 current.
        menu.setValue(value);
        EXPECT_EQ(menu.getCurrent(), 3) << value;
    }
}

TEST_F(OptionMenuTest, TheEditorsMenuAnswersZeroOneOrThreeNeverTwo) {
    struct Case {
        int releasedOver;  // -1: dismissed
        std::int32_t result;
    };
    // Releasing over 2, the separator, or over 7, past the end, answers -1 just as a dismissal
    // does.
    const Case cases[] = {{0, 0}, {1, 1}, {2, -1}, {3, 3}, {-1, -1}, {7, -1}};
    for (const Case& c : cases) {
        COptionMenu* menu = editorMenu(250, 70);
        listener.notifications.clear();
        editor->log.clear();
        if (c.releasedOver < 0) {
            popup.dismiss();
        } else {
            popup.releaseOver(c.releasedOver);
        }
        // takeFocus shows the popup. Only the end of the bracket is logged, and the listener hears
        // the index only for a real choice.
        menu->takeFocus();
        EXPECT_EQ(menu->lastResult, c.result) << c.releasedOver;
        EXPECT_EQ(editor->log, (std::vector<std::string>{"e1005"})) << c.releasedOver;
        if (c.result >= 0) {
            EXPECT_EQ(listener.notifications, (std::vector<Notification>{{1005, float(c.result)}}));
        } else {
            EXPECT_TRUE(listener.notifications.empty());
        }
        // Each round adds a fresh menu and removes it, so shown() after the loop describes the
        // last popup.
        frame->removeView(menu);
    }
    const auto& shown = popup.shown();
    ASSERT_EQ(shown.items.size(), 4u);
    EXPECT_EQ(shown.items[0].text, "Parameter: Decay");
    EXPECT_EQ(shown.items[2].flags, PopupMenu::kSeparator);
    EXPECT_EQ(shown.items[3].id, 3);
    for (const auto& item : shown.items) {
        EXPECT_EQ(item.flags & PopupMenu::kChecked, 0u) << item.text;
    }
    // Opened without a press, this menu still asks for a right-button popup at its rectangle's
    // point (250, 70).
    EXPECT_TRUE(shown.request.rightButton);
    EXPECT_EQ(shown.request.x, 250);
    EXPECT_EQ(shown.request.y, 70);
}

TEST_F(OptionMenuTest, APressOpensThePopupForItsButton) {
    struct Case {
        int buttons;
        bool opens;
        bool rightButton;
    };
    // A right or a left press opens the popup; a middle press opens nothing.
    const Case cases[] = {{kRButton, true, true}, {kLButton, true, false}, {kMButton, false, false}};
    for (const Case& c : cases) {
        auto* menu = add(new COptionMenu(CRect(100, 50, 200, 70), &listener, 12));
        menu->addEntry("one");
        const int before = popup.popupCount();
        editor->log.clear();
        popup.releaseOver(0);
        drainSteps();
        headless.press(window, 150, 60, c.buttons);
        // Clears the buttons so the next round's press starts with none held.
        headless.setButtons(0);
        EXPECT_EQ(popup.popupCount() - before, c.opens ? 1 : 0) << c.buttons;
        if (c.opens) {
            EXPECT_EQ(editor->log, (std::vector<std::string>{"b12", "e12"}));
            EXPECT_EQ(popup.shown().request.rightButton, c.rightButton);
            // 70 is the bottom edge of the menu's rectangle, so the popup opens below it.
            EXPECT_EQ(popup.shown().request.y, 70);  // under the menu
            EXPECT_EQ(menu->lastResult, 0);
        }
        frame->removeView(menu);
    }
}

TEST_F(OptionMenuTest, ItemsShowCheckMarksGreyedTitlesAndColumns) {
    struct Case {
        const char* name;
        std::int32_t style;
        std::vector<int> checkFlags;
        std::vector<std::uint32_t> flags;  // of the six items
    };
    const std::uint32_t checked = PopupMenu::kChecked;
    const std::uint32_t columnBreak = PopupMenu::kColumnBreak;
    const Case cases[] = {
        {"current",
         kCheckStyle,
         {},
         {0, checked, PopupMenu::kSeparator, columnBreak, PopupMenu::kGrayed, PopupMenu::kDisabled}},
        {"per entry, none set",
         kCheckStyle | kMultipleCheckStyle,
         {},
         {0, 0, PopupMenu::kSeparator, columnBreak, PopupMenu::kGrayed, PopupMenu::kDisabled}},
        {"per entry",
         kMultipleCheckStyle,
         {0, 3},
         {checked, 0, PopupMenu::kSeparator, columnBreak | checked, PopupMenu::kGrayed, PopupMenu::kDisabled}},
    };
    for (const Case& c : cases) {
        auto* menu = add(new COptionMenu(CRect(0, 0, 10, 10), nullptr, 3, nullptr, nullptr, c.style));
        // The "-G" and "-T" prefixes make a greyed item and a disabled title and are stripped from
        // the shown text; the plain "-" is a separator.
        for (const char* text : {"a", "b", "-", "c", "-Ggrey", "-TTitle"}) {
            menu->addEntry(text);
        }
        // With kMultipleCheckStyle, setCurrent also flips entry 1's own check, so it is cleared
        // again below; with kCheckStyle alone the current entry gets the mark.
        menu->setCurrent(1);
        for (int index : c.checkFlags) {
            menu->checkEntry(index, true);
        }
        if (c.style & kMultipleCheckStyle) {
            menu->checkEntry(1, false);  // setCurrent toggled it
        }
        // Three items per column puts a column break on the fourth item, index 3.
        menu->setNbItemsPerColumn(3);
        popup.dismiss();
        menu->takeFocus();
        const auto& items = popup.shown().items;
        ASSERT_EQ(items.size(), 6u) << c.name;
        for (std::size_t i = 0; i < items.size(); i++) {
            EXPECT_EQ(items[i].flags, c.flags[i]) << c.name << " item " << i;
        }
        EXPECT_EQ(items[4].text, "grey");
        EXPECT_EQ(items[5].text, "Title");
        frame->removeView(menu);
    }
}

TEST_F(OptionMenuTest, AnEmptyMenuAnswersMinusOneWithoutAPopup) {
    auto* menu = add(new COptionMenu(CRect(0, 0, 10, 10), &listener, 5));
    popup.releaseOver(0);
    menu->takeFocus();
    // With no entries takeFocus answers -1 without showing a popup, yet still logs the end of the
    // bracket.
    EXPECT_EQ(menu->lastResult, -1);
    EXPECT_EQ(popup.popupCount(), 0);
    EXPECT_EQ(editor->log, (std::vector<std::string>{"e5"}));
    EXPECT_TRUE(listener.notifications.empty());
}

TEST_F(OptionMenuTest, ThePopupOpensAtTheMenusScreenPosition) {
    // The editor lets go of the fixture's frame before it is deleted, then takes the new frame
    // built in a host placed at (30, 40).
    editor->attach(nullptr);
    delete frame;
    host = headless.createHostWindow(kWidth, kHeight, 30, 40);
    frame = new CFrame(CRect(0, 0, kWidth, kHeight), host, editor);
    editor->attach(frame);
    window = headless.childOf(host);
    headless.expose(window);
    auto* menu = add(new COptionMenu(CRect(100, 50, 200, 70), nullptr, 1, nullptr, nullptr, kPopupStyle));
    menu->addEntry("x");
    popup.dismiss();
    menu->takeFocus();
    // The menu's corner (100, 50) plus the host's (30, 40) gives (130, 90); with kPopupStyle the
    // popup starts at the top edge instead of below.
    EXPECT_EQ(popup.shown().request.x, 130);
    EXPECT_EQ(popup.shown().request.y, 90);  // the top edge with kPopupStyle
    EXPECT_EQ(popup.shown().request.ownerWindow, window);
}

TEST_F(OptionMenuTest, SubmenuChoicesNameTheirMenuAndIndex) {
    auto* menu = add(new COptionMenu(CRect(0, 0, 10, 10), &listener, 8));
    auto* sub = new COptionMenu(CRect(0, 0, 0, 0), nullptr, 0);
    sub->addEntry("deep 0");
    sub->addEntry("deep 1");
    menu->addEntry("top 0");
    // The top menu's own entries take identifiers 0 and 1, so "deep 0" is 2 and "deep 1" is 3.
    EXPECT_TRUE(menu->addEntry(sub, "More"));
    // A null submenu is refused.
    EXPECT_FALSE(menu->addEntry(static_cast<COptionMenu*>(nullptr), "x"));
    sub->forget();  // the menu keeps its own reference
    popup.releaseOver(std::vector<int>{1, 1});
    menu->takeFocus();
    EXPECT_EQ(menu->lastResult, 3);  // after the top menu's two identifiers
    std::int32_t index = -1;
    // getLastItemMenu names the submenu and the index within it, and the listener hears that inner
    // index, 1.
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(popup.shown().items[1].text, "More");
    EXPECT_TRUE(popup.shown().items[1].hasSubMenu);
    ASSERT_EQ(listener.notifications.size(), 1u);
    EXPECT_EQ(listener.notifications[0].value, 1.0f);
}

TEST_F(OptionMenuTest, TheWindowDestroyedUnderAnOpenPopupEndsItWithoutAChoice) {
    COptionMenu* menu = editorMenu(250, 70);
    popup.releaseOver(3);
    // The host window is destroyed while the popup is open, so the release set over entry 3 never
    // becomes a choice.
    popup.setWhileOpen([&] { headless.destroyHostWindow(host); });
    menu->takeFocus();
    popup.setWhileOpen(nullptr);
    EXPECT_EQ(menu->lastResult, -1);
    EXPECT_TRUE(listener.notifications.empty());
}

TEST_F(OptionMenuTest, TheMenuTakenAwayDuringThePopupIsReleasedAfterIt) {
    COptionMenu* menu = editorMenu(250, 70);
    popup.releaseOver(3);
    // The frame drops the menu while its popup is open; afterwards no views remain, the listener
    // hears nothing and only the end of the bracket is logged.
    popup.setWhileOpen([&] { frame->removeView(menu); });
    menu->takeFocus();  // the menu lives until its popup is over
    popup.setWhileOpen(nullptr);
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_TRUE(listener.notifications.empty());
    EXPECT_EQ(editor->log, (std::vector<std::string>{"e1005"}));
}

}  // namespace
}  // namespace controls_test
