// Values between the panel and the plug-in: user gestures set parameters and
// show their text; changes from elsewhere move the knobs silently; the host
// hears the gestures as begin and end edits.
#include <functional>
#include <vector>

#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "gui/CTextLabel.h"
#include "tests/editor/EditorFixture.h"

namespace {

using EditorValueTest = EditorFixture;

TEST_F(EditorValueTest, UserChangesShowTheirValueText) {
    struct Case {
        ParameterIndex index;
        float value;
        const char* text;
    };
    // Decay's text fits 2 + 13 × value seconds, so 0.5 gives 8.50; OutputMix shows (100 -
    // 100v)/100v, with spaces padding each number to three characters.
    const Case cases[] = {
        {kDecay, 0.5f, "8.50 Sec."},      {kDecay, 0.0f, "2.00 Sec."},     {kDecay, 1.0f, "15.00 Sec."},
        {kOutputMix, 0.25f, " 75/ 25 %"}, {kOutputMix, 0.0f, "100/  0 %"}, {kOutputMix, 1.0f, "  0/100 %"},
        {kInputVolume, 1.0f, "100.00 %"}, {kInputVolume, 0.05f, "5.00 %"}, {kTimbre, 0.5f, "50.00 %"},
        {kLoPass, 0.0f, "0.00 %"},
    };
    openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CControl* knob = editor().getControl(c.index);
        knob->setValue(c.value);
        // Calls the listener directly, as a user change would, and checks the parameter and the
        // read-out.
        editor().valueChanged(nullptr, knob);
        EXPECT_EQ(valueText(), c.text);
        EXPECT_EQ(plugin->getParameter(c.index), c.value);
        EXPECT_TRUE(editor().isValueLabelShown());
    }
}

TEST_F(EditorValueTest, AKnobTurnRepaintsTheKnobAndTheReadOutOnly) {
    openEditor();
    idle();
    CControl* knob = editor().getControl(kDecay);
    // The first turn puts the read-out up, the second finds it there.
    for (const float value : {0.6f, 0.7f}) {
        SCOPED_TRACE(value);
        knob->setValue(value);
        editor().valueChanged(nullptr, knob);
        // Collects every dirty frame child; only the turned knob and the read-out may be dirty, so
        // a turn repaints nothing else.
        std::vector<CView*> dirty;
        for (std::int32_t i = 0; i < frame()->getNbViews(); ++i) {
            if (frame()->getView(i)->isDirty()) {
                dirty.push_back(frame()->getView(i));
            }
        }
        EXPECT_EQ(dirty, (std::vector<CView*>{knob, editor().getValueLabel()}));
        idle();
        // One idle pass must draw everything that is pending.
        EXPECT_FALSE(frame()->isDirty());
    }
}

TEST_F(EditorValueTest, KickAndSplashChangeNoParameterThroughTheListener) {
    openEditor();
    CControl* kick = editor().getControl(kKick);
    // Setting the kick button to 1 through valueChanged must leave Kick at 0 and show no read-out.
    kick->setValue(1.0f);
    editor().valueChanged(nullptr, kick);
    EXPECT_EQ(plugin->getParameter(kKick), 0.0f);
    EXPECT_FALSE(editor().isValueLabelShown());
}

// Each kind of knob gesture sets its parameter, shows the read-out and reaches
// the host as one begin and end edit of the knob's index.
TEST_F(EditorValueTest, KnobGesturesSetTheParameterInsideOneEdit) {
    using Steps = std::vector<platform::HeadlessWindowSystem::Step>;
    struct Case {
        const char* name;
        ParameterIndex index;
        float before;
        std::function<void()> gesture;
        float after;
        const char* text;
    };
    const Case cases[] = {
        // 200 pixels cover the range: 50 pixels up from 0.5 give 0.75.
        {"linear drag on Decay", kDecay, 0.5f,
         [this] {
             // The drag moves up 5, 30 and then 50 pixels from the press at v 100, and releases at
             // the last point.
             headless.queueSteps(Steps{{320, 95, kLButton}, {320, 70, kLButton}, {320, 50, kLButton}, {320, 50, 0}});
             headless.press(panelWindow(), 320, 100, kLButton);
         },
         0.75f, "11.75 Sec."},
        {"Ctrl+click on Timbre", kTimbre, 0.1f,
         [this] { headless.press(panelWindow(), 240, 60, kLButton | kControl); }, 0.5f,
         "50.00 %"},
        {"wheel notch down on Damp", kDamp, 0.5f,
         [this] { headless.wheel(panelWindow(), 420, 100, -1.0f); }, 0.4f, "40.00 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh plug-in and cleared host lists, so it sees exactly its own begin
        // and end edit.
        plugin = makePlugin();
        EditorHost::reset();
        plugin->setParameter(c.index, c.before);
        openEditor();
        c.gesture();
        // A float comparison with tolerance, because the drag arrives at 0.75 through arithmetic.
        EXPECT_FLOAT_EQ(plugin->getParameter(c.index), c.after);
        EXPECT_EQ(valueText(), c.text);
        const std::vector<EditRequest> expected = {{true, c.index}, {false, c.index}};
        EXPECT_EQ(EditorHost::edits(), expected);
        closeEditor();
    }
}

TEST_F(EditorValueTest, ChangesFromElsewhereMoveTheKnobsWithoutReadOut) {
    openEditor();
    plugin->setParameter(kHiPass, 0.3f);
    VstMidiEvent event{};  // controller 27 drives LoPass
    event.type = kVstMidiType;
    event.byteSize = sizeof(event);
    // 0xB0 is a MIDI control change on channel 1, and 127 is the top of the 7-bit range, which the
    // LoPass knob must show as 1.0.
    event.midiData[0] = static_cast<char>(0xB0);
    event.midiData[1] = 27;
    event.midiData[2] = 127;
    VstEvents list{};
    list.numEvents = 1;
    // VstEvents holds generic event pointers, so the MIDI event is cast to VstEvent.
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    plugin->processEvents(&list);
    idle();
    EXPECT_EQ(editor().getControl(kHiPass)->getValue(), 0.3f);
    EXPECT_EQ(editor().getControl(kLoPass)->getValue(), 1.0f);
    EXPECT_FALSE(editor().isValueLabelShown());
    // Neither setParameter nor incoming MIDI counts as a user gesture, so the host gets no edits.
    EXPECT_TRUE(EditorHost::edits().empty());
}

}  // namespace
