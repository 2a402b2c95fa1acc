// The right-press MIDI menu: its entries, what each choice does to the
// learn state and the map, and hosts that re-enter or close the editor
// while the menu is open.
#include <string>
#include <vector>

#include "gui/CFrame.h"
#include "platform/headless/HeadlessPopupMenu.h"
#include "tests/editor/EditorFixture.h"

namespace {

// Opens the editor in SetUp, so every test starts with the panel up and answers its menus through
// the headless popup.
class EditorPopupTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        openEditor();
    }
    // A right press over (h, v) seen by one idle pass, answered with the
    // entry at this position (-1: dismissed).
    void rightPress(int h, int v, int entry, int modifiers = 0) {
        // The answer has to be armed before the idle pass that opens the menu.
        if (entry < 0) {
            popup.dismiss();
        } else {
            popup.releaseOver(entry);
        }
        pointAt(h, v, kRButton | modifiers);
        idle();
        // Lifts the buttons so that later passes start with none held.
        pointAt(h, v, 0);
    }
    // The texts of the last menu, separators as "-".
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const auto& item : popup.shown().items) {
            // Separator items become "-", so a whole menu compares as a single vector.
            texts.push_back((item.flags & platform::PopupMenu::kSeparator) != 0 ? "-" : item.text);
        }
        return texts;
    }
    platform::HeadlessPopupMenu popup;
};

TEST_F(EditorPopupTest, EntriesShowTheParameterAndItsController) {
    rightPress(320, 100, -1);
    ASSERT_EQ(popup.popupCount(), 1);
    // A dismissed menu over Decay lists the parameter name, its controller 21, a separator and the
    // learn entry.
    const std::vector<std::string> decay = {"Parameter: Decay", "MIDI CC#: 21", "-", "MIDI Learn"};
    EXPECT_EQ(shownTexts(), decay);
    EXPECT_FALSE(plugin->isMidiLearning());
    EXPECT_EQ(plugin->midiBinding(kDecay), 21) << "dismissing changes nothing";
    // Only an end edit with the popup tag reaches the host, with no begin edit before it.
    const std::vector<EditRequest> endOnly = {{false, CPluginEditor::kControlTagPopup}};
    EXPECT_EQ(EditorHost::edits(), endOnly);
    EXPECT_EQ(frame()->getNbViews(), 12) << "the menu is gone with its popup";

    rightPress(372, 100, 1);  // the kick button: forget controller 64
    EXPECT_EQ(shownTexts()[0], "Parameter: Kick");
    EXPECT_EQ(plugin->midiBinding(kKick), 0);
    // Choosing entry 1 again with no controller bound shows "Not Set" and leaves the binding at 0.
    rightPress(372, 100, 1);
    EXPECT_EQ(shownTexts()[1], "MIDI CC#: Not Set");
    EXPECT_EQ(plugin->midiBinding(kKick), 0);
}

TEST_F(EditorPopupTest, LearnStartsAndTheFirstEntryCancels) {
    // Entry 3, "MIDI Learn", starts learning for the parameter under the pointer.
    rightPress(320, 100, 3);
    EXPECT_TRUE(plugin->isMidiLearning());
    EXPECT_EQ(plugin->midiLearnTarget(), kDecay);
    pointAt(100, 150);
    idle();
    EXPECT_EQ(descriptionText(), "Waiting for incoming MIDI data...");
    // Entry 0, the parameter line, chosen over another knob cancels learning.
    rightPress(420, 100, 0);
    EXPECT_FALSE(plugin->isMidiLearning());
    pointAt(100, 150);
    idle();
    EXPECT_EQ(descriptionText(), "");
}

TEST_F(EditorPopupTest, OnlyTheRightButtonAloneOpensIt) {
    // The right button with Shift or Control, both buttons together, or the right button over the
    // empty strip must open no menu.
    rightPress(320, 100, 3, kShift);
    rightPress(320, 100, 3, kControl);
    pointAt(320, 100, kLButton | kRButton);
    idle();
    pointAt(100, 150, kRButton);
    idle();
    EXPECT_EQ(popup.popupCount(), 0);
    EXPECT_FALSE(plugin->isMidiLearning());
}

TEST_F(EditorPopupTest, APassWhileTheMenuIsOpenOpensNoSecondMenu) {
    // Idle passes run while the menu is open, and the held right button must not start a second
    // popup.
    popup.setWhileOpen([this] { idle(2); });
    rightPress(320, 100, 3);
    EXPECT_EQ(popup.popupCount(), 1);
    EXPECT_TRUE(plugin->isMidiLearning());
    EXPECT_EQ(frame()->getNbViews(), 12);
}

TEST_F(EditorPopupTest, HostClosesTheEditorWhileTheMenuIsOpen) {
    // The editor closes while the menu is open, so the chosen learn entry must be dropped and a
    // later open must still work.
    popup.setWhileOpen([this] { closeEditor(); });
    rightPress(320, 100, 3);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(headless.childWindowCount(), 0);
    EXPECT_FALSE(plugin->isMidiLearning()) << "a menu whose panel closed under it chooses nothing";
    idle();
    openEditor();
    EXPECT_EQ(frame()->getNbViews(), 12);
}

}  // namespace
